// The compression profile: the one record that carries every parameter of a compression run,
// copied by value between documents, profile files, the batch and the command line.
//
// Qualities are 1..100 (higher is finer); the user sees the compression level 101 − quality.
// Selection coordinates are millionths of the picture width and height.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/modifier_entry.h"
#include "imaging/overlay_record.h"

namespace lumbrisk {

enum TCompressionMode : uint8_t { cmFree = 0, cmOriginal = 1, cmLossless = 2 };

using TEqualizerBands = std::array<int8_t, 5>;  // −50..50, low to high spatial frequency

struct TResamplingRecord {
    int32_t ResamplingPurpose = 0;   // 0..1
    int32_t ResamplingWidth = 0;     // in ResamplingWUnits; 0 none
    int32_t ResamplingHeight = 0;    // in ResamplingHUnits; 0 none
    int32_t ResamplingWUnits = 0;    // 0..2
    int32_t ResamplingHUnits = 0;    // 0..2
    bool Aspect = false;             // not stored in profile files
    int32_t ResolutionHorzDPI = 0;   // 0..32000
    int32_t ResolutionVertDPI = 0;   // 0..32000
    int32_t ResamplingMethod = 0;    // 0..3
    int32_t ResamplingFidLevel = 0;  // 0..256
    uint8_t LastFlag = 0;            // carried unchanged, not stored in profile files
    friend bool operator==(const TResamplingRecord&, const TResamplingRecord&) = default;
};

constexpr int kMaxModifiers = 128;
constexpr int kMaxOverlays = 16;
// Element 0: elements used after it; element 1: unit count; then the units.
constexpr int kSelectionDataSize = 8193;

enum TSelectionKind : int32_t { skRectangle = 0, skEllipse = 1, skPolygon = 2 };

struct TJPEGProfile {
    uint8_t CompressionMode = 0;
    uint8_t LumQuality = 0;
    uint8_t ChromQuality = 0;
    float ComprRatio = 0;        // 0 when no ratio target is held
    int32_t TargetFileSize = 0;  // kilobytes of 1024 bytes, 0 when no size target is held
    TEqualizerBands QualityEqualizerBand{};
    int32_t ActiveFilter = 0;  // 0 none, 1..5
    uint8_t FilterValue = 0;   // strength of the active kind, 0..100
    int32_t FilterRadius = 0;  // 1..8
    bool Grayscale = false;
    bool ProgressiveEncoding = false;
    uint8_t Precision = 0;         // 0 Normal, 1 High, 2 Low
    uint32_t RestartInterval = 0;  // MCUs, 0..9999
    bool EqualizerFullControl = false;
    bool SelectiveCompression = false;
    uint8_t SelLumQuality = 0;
    uint8_t SelChromQuality = 0;
    uint8_t SelThreshold = 0;  // percent of a block that must be selected
    TEqualizerBands SelQualityEqualizerBand{};
    int32_t SelActiveFilter = 0;
    uint8_t SelFilterValue = 0;
    int32_t SelFilterRadius = 0;
    uint32_t KeepJPEGDataMask = 0;  // bit n keeps APPn, bit 16 keeps comments
    std::string Comments;
    TResamplingRecord Resampling;
    bool DoAutoRotate = false;
    int32_t NumModifiers = 0;
    std::array<TModifierEntry, kMaxModifiers> Modifiers{};
    int32_t NumOverlays = 0;
    std::array<TOverlayRecord, kMaxOverlays> Overlays{};
    std::string ProfileName;  // at most 64 characters
    uint32_t MatchMask = 0;
    uint32_t ManualSet = 0;
    std::array<int32_t, kSelectionDataSize> SelectionData{};

    friend bool operator==(const TJPEGProfile&, const TJPEGProfile&) = default;
};

// MatchMask bits: the parameter groups a profile applies and compares.
enum TMatchBit : int {
    mbCompressionLevels = 0,
    mbEqualizer = 1,
    mbTargetValue = 2,
    mbPrefiltering = 3,
    mbGrayscale = 4,
    mbProgressive = 5,
    mbPrecision = 6,
    mbIntegrityMarks = 7,
    mbTextComments = 8,
    mbSelCompressionLevels = 9,
    mbSelEqualizer = 10,
    mbSelPrefiltering = 11,
    mbSelections = 12,
    mbResizing = 13,
    mbResolution = 14,
    mbWatermarks = 15,
    mbRotation = 16,
    mbOtherModifications = 17,
    mbCompressionMode = 20
};

constexpr uint32_t MaskBit(int bit)
{
    return uint32_t{1} << bit;
}

// Every bit from 0 to 20 except the restart interval (7) and the resolution (14).
constexpr uint32_t kDefaultMatchMask = 0x1FBF7F;
constexpr uint32_t kDefaultKeepJPEGDataMask = 0x10000;  // keep comments only
constexpr uint32_t kKeepCommentsBit = 16;

// The label of each MatchMask group as the profile editor lists it ("" for bits without one).
std::string_view MatchGroupLabel(int bit);

// Sampling factors (horizontal, vertical) of luma and chroma for a Precision value 0..2.
struct TSamplingFactors {
    uint8_t Horizontal = 0;
    uint8_t Vertical = 0;
    friend bool operator==(const TSamplingFactors&, const TSamplingFactors&) = default;
};
struct TPrecisionSampling {
    TSamplingFactors Luma;
    TSamplingFactors Chroma;
};
TPrecisionSampling SamplingOfPrecision(uint8_t precision);

// Precision from the luma and second component's horizontal factors: (1,1) High, (1,2) Low,
// anything else Normal.
uint8_t PrecisionOfSampling(uint8_t lumaHorizontal, uint8_t chromaHorizontal);

}  // namespace lumbrisk
