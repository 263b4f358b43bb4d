// Small pixel rules shared by the own format readers: the output bitmap, colour placement,
// compositing on white and depth scaling.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"
#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

// A 24-bit, top-down output bitmap, after CheckPictureSize has refused an oversized one.
inline TBitmap NewPictureBitmap(int64_t width, int64_t height)
{
    CheckPictureSize(width, height);
    return TBitmap(static_cast<int32_t>(width), static_cast<int32_t>(height), TPixelFormat::pf24bit,
                   TRowOrder::TopDown);
}

inline void PutRgb(uint8_t* row, int64_t x, uint8_t red, uint8_t green, uint8_t blue)
{
    row[3 * x] = blue;
    row[3 * x + 1] = green;
    row[3 * x + 2] = red;
}

// value × alpha + 255 × (255 − alpha), over 255, to the nearest (an exact half cannot occur).
constexpr uint8_t OverWhite(uint8_t value, uint8_t alpha)
{
    return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// One pixel from separate channel samples: grey (first alone) or red, green, blue, composited
// on white by alpha when the picture has an alpha channel (alpha not null).
inline void PutChannelSamples(uint8_t* row, int64_t x, bool colour, uint8_t first, uint8_t second, uint8_t third,
                              const uint8_t* alpha)
{
    uint8_t red = first;
    uint8_t green = colour ? second : first;
    uint8_t blue = colour ? third : first;
    if (alpha != nullptr) {
        red = OverWhite(red, *alpha);
        green = OverWhite(green, *alpha);
        blue = OverWhite(blue, *alpha);
    }
    PutRgb(row, x, red, green, blue);
}

// 16-bit sample to 8 bits: nearest of value × 255 / 65535 (= value / 257).
constexpr uint8_t Sample16To8(uint16_t value)
{
    return static_cast<uint8_t>((uint32_t{value} * 255 + 32767) / 65535);
}

// 5-bit channel (0..31) to 8 bits: nearest of value × 255 / 31.
constexpr uint8_t Sample5To8(uint32_t value)
{
    return static_cast<uint8_t>((value * 255 + 15) / 31);
}

}  // namespace lumbrisk
