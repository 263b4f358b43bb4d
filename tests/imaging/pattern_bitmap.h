// Generated pictures for the pixel-operation tests: a pattern that depends only on (x, y,
// channel) whatever the row order, and pixel comparison across row orders.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk::testing {

// Each byte is written through ScanLine(y), so the same (x, y, channel) gets the same value in
// either row order; for x 1, y 2, channel 0, seed 0 it is 59 × 13 + 2 = 769, stored as 1.
inline TBitmap PatternBitmap(int32_t width, int32_t height, TRowOrder order, int seed = 0)
{
    TBitmap bitmap(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                bitmap.ScanLine(y)[3 * x + channel] =
                    static_cast<uint8_t>((x * 37 + y * 11 + channel * 5 + seed) * 13 + (x * y) % 7);
    return bitmap;
}

// The colour arguments follow the byte order of a pixel: blue first, red last.
inline TBitmap FlatBitmap(int32_t width, int32_t height, TRowOrder order, uint8_t blue, uint8_t green, uint8_t red)
{
    TBitmap bitmap(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            bitmap.ScanLine(y)[3 * x] = blue;
            bitmap.ScanLine(y)[3 * x + 1] = green;
            bitmap.ScanLine(y)[3 * x + 2] = red;
        }
    return bitmap;
}

// Only the first 3 × width bytes of each row are compared, so row padding and row order do not
// matter, but both bitmaps must hold 3-byte pixels.
inline bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + 3 * a.Width(), b.ScanLine(y)))
            return false;
    return true;
}

}  // namespace lumbrisk::testing
