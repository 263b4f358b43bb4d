// When a requested compression mode cannot be honoured: the fallback from Lossless to
// Original, the reasons recorded on the document and the texts that report them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

class TJPEGImage;

// Bits of TJPEGImage::ModeChangeReasons.
enum TModeChangeReason : uint8_t {
    mrSourceFormat = 1,         // the source is not a JPEG file
    mrSourceModified = 2,       // modifications have been applied to the picture
    mrModificationsDropped = 4  // requested modifications cannot be carried out losslessly
};

// The report text of each reason bit, in bit order.
extern const std::array<std::string_view, 3> kModeChangeTexts;

// Switches Lossless to Original when the source is not a JPEG file or modifications other
// than rotations are pending or applied, adds the reasons to the document's, and clears the
// mark that a profile was just applied. Other modes are never changed.
void NormalizeCompressionMode(TJPEGImage& document);

// The texts of the set reason bits, in bit order.
std::vector<std::string> ModeMessageLines(uint8_t reasons);

// The texts of the set reason bits joined by CR LF; the reported bits are cleared.
std::string MakeModeMessage(uint8_t& reasons);

// For a batch file: clears the document's reasons, normalizes, and returns the reason texts
// (empty when the mode stands), leaving no reason behind. The file fails with these texts
// joined by CR LF.
std::vector<std::string> NormalizeCompressionModeForBatch(TJPEGImage& document);

}  // namespace lumbrisk
