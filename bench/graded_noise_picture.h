// The picture the pixel-work benchmarks run on: gradients with noise of a few levels, like a
// photograph's smooth areas and fine grain, so windowed and rank filters see varied values.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

inline TBitmap MakeGradedNoisePicture(int32_t width, int32_t height)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, TRowOrder::BottomUp);
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<uint8_t>(std::clamp<int32_t>(
                (x / 3 * 200) / width + (y * 50) / height + static_cast<int32_t>(state >> 28), 0, 255));
        }
    }
    return picture;
}

}  // namespace lumbrisk
