/*
 * Gives the profile editor's label for each MatchMask bit and converts between the Precision value
 * and JPEG sampling factors. SamplingOfPrecision and PrecisionOfSampling agree on the values 1 and
 * 2. Every other value is treated as Normal in both directions.
 */
#include "engine/profile.h"

namespace lumbrisk {

std::string_view MatchGroupLabel(int bit)
{
    switch (bit) {
    case mbCompressionLevels: return "Compression levels";
    case mbEqualizer: return "Equalizer";
    case mbTargetValue: return "Target value";
    case mbPrefiltering: return "Prefiltering";
    case mbGrayscale: return "Grayscale / True color";
    case mbProgressive: return "Progressive / Optimized";
    case mbPrecision: return "Precision";
    case mbIntegrityMarks: return "Integrity marks";
    case mbTextComments: return "Text comments";
    // The selected-area groups reuse the base labels, so a label alone does not identify its bit.
    // Bits 18 and 19 fall to "".
    case mbSelCompressionLevels: return "Compression levels";
    case mbSelEqualizer: return "Equalizer";
    case mbSelPrefiltering: return "Prefiltering";
    case mbSelections: return "Selections";
    case mbResizing: return "Resizing information";
    case mbResolution: return "Resolution";
    case mbWatermarks: return "Watermarks";
    case mbRotation: return "Rotation";
    case mbOtherModifications: return "Brightness, Color Levels, Saturation, ...";
    case mbCompressionMode: return "Compression mode";
    default: return "";
    }
}

TPrecisionSampling SamplingOfPrecision(uint8_t precision)
{
    switch (precision) {
    case 1: return {{1, 1}, {1, 1}};
    case 2: return {{1, 1}, {2, 2}};
    // Precision 0, and any value above 2, gives 2×2 luma over 1×1 chroma.
    default: return {{2, 2}, {1, 1}};
    }
}

uint8_t PrecisionOfSampling(uint8_t lumaHorizontal, uint8_t chromaHorizontal)
{
    // Only the horizontal factors are compared. Example: luma 1 with chroma 2 gives 2, while luma
    // 2 with chroma 1 gives 0, Normal.
    if (lumaHorizontal == 1 && chromaHorizontal == 1)
        return 1;
    if (lumaHorizontal == 1 && chromaHorizontal == 2)
        return 2;
    return 0;
}

}  // namespace lumbrisk
