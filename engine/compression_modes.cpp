/*
 * Decides whether a Lossless request can stand, falls back to Original and records reason bits on
 * the document when it cannot, and turns those bits into report lines. NormalizeCompressionMode
 * writes the bits. ModeMessageLines maps each set bit to the text at the same position in
 * kModeChangeTexts. MakeModeMessage joins those texts and clears the bits it reported. The batch
 * wrapper clears the document's reasons before and after, so each file reports only its own.
 */
#include "engine/compression_modes.h"

#include "engine/jpeg_image.h"

namespace lumbrisk {

const std::array<std::string_view, 3> kModeChangeTexts = {
    "The compression mode set with the profile cannot be applied for this source image format.",
    "The compression mode set with the profile cannot be applied because the source image has been modified.",
    "Some picture modifications requested by the set profile cannot be applied because the current compression "
    "mode does not allow them.",
};

void NormalizeCompressionMode(TJPEGImage& document)
{
    // Cleared first, so the mark goes even when the mode is not Lossless and the function returns
    // at once.
    document.ClearProfileApplied();
    if (document.Settings().Profile().CompressionMode != cmLossless)
        return;
    if (!document.HasSourceTables()) {
        document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
        document.AddModeChangeReason(mrSourceFormat);
    } else if (document.Modifiers().AnyNonRotationWithApplied(false)) {
        document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
        document.AddModeChangeReason(mrModificationsDropped);
    }
    // This check is independent of the branch above, so one call can record both
    // mrModificationsDropped and mrSourceModified.
    if (document.Modifiers().AnyNonRotationWithApplied(true)) {
        document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
        document.AddModeChangeReason(mrSourceModified);
    }
}

std::vector<std::string> ModeMessageLines(uint8_t reasons)
{
    std::vector<std::string> lines;
    // Bit i is tested with the value 1 << i, so mrSourceFormat (1) selects text 0 and
    // mrModificationsDropped (4) selects text 2.
    for (size_t bit = 0; bit < kModeChangeTexts.size(); ++bit)
        if ((reasons & (1u << bit)) != 0)
            lines.emplace_back(kModeChangeTexts[bit]);
    return lines;
}

std::string MakeModeMessage(uint8_t& reasons)
{
    std::string message;
    for (const std::string& line : ModeMessageLines(reasons)) {
        // The separator goes only between lines, so there is no trailing CR LF, and reasons of 0
        // give an empty string.
        if (!message.empty())
            message += "\r\n";
        message += line;
    }
    // The mask is ~7, so only the three reported bits go; for example 0b1011 becomes 0b1000.
    reasons &= static_cast<uint8_t>(~((1u << kModeChangeTexts.size()) - 1));
    return message;
}

std::vector<std::string> NormalizeCompressionModeForBatch(TJPEGImage& document)
{
    document.ClearModeChangeReasons();
    NormalizeCompressionMode(document);
    std::vector<std::string> lines = ModeMessageLines(document.ModeChangeReasons());
    document.ClearModeChangeReasons();
    return lines;
}

}  // namespace lumbrisk
