// Small routines on working bitmaps and views: creation, addressing, clipping, blending and
// colour counting. Every routine takes the row distance from the bitmap or view and works for
// bottom-up and top-down rows alike.
#pragma once

#include <array>
#include <cstdint>

#include "common/geometry.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

// Same format and size; contents undefined.
TBitmap CreateBlankCopy(const TBitmap& bitmap);
// Inclusive rectangle: width Right − Left + 1, height Bottom − Top + 1.
TBitmap CreateBitmapForRect(const TRect& inclusiveRect, TPixelFormat format);
// A 24-bit bitmap of the same size.
TBitmap CreateRgbBitmap(const TBitmap& bitmap);
// A 24-bit copy of an 8-bit palette or 24-bit bitmap (palette colours looked up).
TBitmap ConvertTo24Bit(const TBitmap& bitmap);
// The bitmap itself when it is 24-bit already, else its 24-bit copy.
TBitmap To24Bit(TBitmap bitmap);

int32_t BytesPerLine(const TBitmap& bitmap);
uint8_t* PixelAddress(TBitmap& bitmap, TPoint point);
uint8_t* ViewPixelAddress(const TBitmapView& view, TPoint point);

// Copies the pixels of one bitmap into another of the same size and format.
void CopyPixels(const TBitmap& source, TBitmap& destination);

// Each coordinate clamped to 0..width (x) or 0..height (y).
TRect ClipRectToBitmap(const TRect& rect, const TBitmap& bitmap);
// Halves every channel of every pixel inside the clipped rectangle (rounding down).
void HalveRect(TBitmap& bitmap, const TRect& rect);

// destination = round(source + p/100 × (destination − source)) per byte, p' = min(|p|, 100)
// held in single precision; both views of the same size.
void BlendViewInto(const TBitmapView& destination, const TBitmapView& source, int32_t percent);

// The byte rule of BlendViewInto, for corrections that fold the blend into a table of their own.
class TByteBlend {
public:
    explicit TByteBlend(int32_t percent);
    // round(source + p/100 × (destination − source)).
    uint8_t operator()(uint8_t source, uint8_t destination) const
    {
        return static_cast<uint8_t>(source + Offsets_[source & 1][destination - source + 255]);
    }

private:
    // round(base + delta × factor) − base for every base 0..255 and delta −255..255 depends only
    // on delta and on the parity of base (halves go to the even neighbour): two rows of offsets.
    std::array<std::array<int16_t, 511>, 2> Offsets_{};
};
// result = round(start + (target − start) × p/100) per byte; nothing happens without a target.
void BlendBitmaps(TBitmap& result, const TBitmap* target, const TBitmap& start, int32_t percent);

// Number of distinct (R, G, B) triples of a 24-bit bitmap.
int32_t CountColors(const TBitmap& bitmap);

}  // namespace lumbrisk
