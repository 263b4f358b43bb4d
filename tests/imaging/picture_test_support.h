// Helpers for the picture loading tests: a temporary folder, generated test patterns, and an
// independent decoder (ImageMagick's convert) to compare our readers against.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/bitmap.h"

namespace lumbrisk::test {

// Pixels as red, green, blue bytes, rows from the top.
struct TRgbPicture {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;
};

TRgbPicture RgbOf(const TBitmap& bitmap);
// Smooth gradients with a little hashed noise, so that every compressor has work to do.
TRgbPicture TestPattern(int32_t width, int32_t height);
// The same picture reduced to `colors` distinct colours (for palette formats).
TRgbPicture PalettePattern(int32_t width, int32_t height, int32_t colors);
std::vector<uint8_t> EncodePpm(const TRgbPicture& picture);
// Largest per-channel difference; a size mismatch counts as 256.
int MaxDifference(const TRgbPicture& first, const TRgbPicture& second);

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    std::string Path(std::string_view name) const;

private:
    std::string Folder_;
};

void WriteBytes(const std::string& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
// Runs a shell command; true when it exits with status 0.
bool RunShell(const std::string& command);
// ImageMagick's reading of a file, alpha flattened on white.
TRgbPicture DecodeWithImageMagick(const std::string& path);

}  // namespace lumbrisk::test
