// Shared helpers of the codec tests: generated pictures, the library's own encoder as the
// reference, and short-hands for our encoder and decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/jpeg_coefficients.h"
#include "codec/jpeg_decoder.h"
#include "codec/jpeg_encoder.h"
#include "bitmap/bitmap.h"

namespace lumbrisk::codec_test {

// A photo-like picture: smooth gradients, a few edges and some noise, repeatable by seed.
TBitmap MakePhoto(int32_t width, int32_t height, TRowOrder order = TRowOrder::BottomUp, uint32_t seed = 1);

// Standard tables scaled like the library's quality setting (entries 1..255).
TQuantTable ScaledTable(bool chroma, int quality);

// The library alone: jpeg_write_scanlines with its own integer quantizer and the same tables
// (slots 0 and 1) and sampling.
std::vector<uint8_t> LibraryEncode(const TBitmap& picture, const TQuantTable& luma, const TQuantTable& chroma,
                                   const TForwardSettings& settings, bool optimize = true);

// Our encoder on a bitmap, in one pass from the rows.
std::vector<uint8_t> OurEncode(const TBitmap& picture, const TForwardSettings& settings, const TEncodeOptions& options,
                               TWarningList* warnings = nullptr);
TEncodeOptions OptionsWith(const TQuantTable& luma, const TQuantTable& chroma);
TForwardSettings SettingsFor(const TBitmap& picture, TComponentSampling luma, TComponentSampling chroma,
                             bool greyscale = false);

// Writes bytes to a fresh temporary file and returns its path.
std::string WriteTemporary(const std::vector<uint8_t>& bytes, const std::string& suffix = ".jpg");
// Runs a shell command; returns its exit code and puts stderr+stdout into output.
int RunCommand(const std::string& command, std::string& output);

}  // namespace lumbrisk::codec_test
