// The raw exchange file (".psktx") through which another program hands over a picture:
// width and height as 32-bit little-endian signed numbers, then the rows from the top down,
// each pixel four bytes red, green, blue and one ignored byte.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bitmap/bitmap.h"
#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

constexpr std::string_view kRawExchangeExtension = ".psktx";

// True when the lower-cased file name ends in ".psktx".
bool IsRawExchangeFileName(std::string_view fileName);

// The width and height the header gives; throws EPictureRead when the header is cut short.
TPictureSize RawExchangeSize(std::span<const uint8_t> bytes);

// A 24-bit bitmap from the file's bytes; throws EPictureRead when the size is not positive,
// too large, or the file is shorter than its header says.
TBitmap DecodeRawExchange(std::span<const uint8_t> bytes);

}  // namespace lumbrisk
