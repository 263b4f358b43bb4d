/*
 * Implements the bitmap helpers, each taking rows through ScanLine or Row so that row order never
 * matters. Blending goes through a table of rounded offsets built by MakeBlendTable, shared by
 * TByteBlend (used by BlendViewInto) and by BlendBitmaps, so each byte costs a lookup and an add
 * instead of a multiply and a round. CountColors records colours in bit sets allocated only for
 * the (red, green) pairs it meets.
 */
#include "imaging/pixel_helpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "common/rounding.h"

namespace lumbrisk {

namespace {

// Bytes of one row that hold pixels (the padding is never read).
int32_t PixelBytes(int32_t width, uint8_t format)
{
    // The format value serves as bits per pixel, and the product is taken in 64 bits. For example,
    // width 10 at 1 bit gives (10 + 7) / 8 = 2 bytes, and at 24 bits it gives 30.
    return static_cast<int32_t>((static_cast<int64_t>(width) * format + 7) / 8);
}

// round(base + delta × factor) for every base 0..255 and delta −255..255 depends only on
// delta and on the parity of base (halves go to the even neighbour): two rows of 511 offsets.
using TBlendTable = std::array<std::array<int16_t, 511>, 2>;

// Because base is an integer, round(base + x) equals base + round(x) except at halves, where
// half-even depends on the parity of base. At factor 0.5 and delta 1, parity 0 gives
// RoundHalfEven(0.5) − 0 = 0 and parity 1 gives RoundHalfEven(1.5) − 1 = 1, so 4 toward 5 stays 4,
// while 5 toward 6 becomes 6. The index delta + 255 maps −255..255 onto 0..510.
TBlendTable MakeBlendTable(long double factor)
{
    TBlendTable table{};
    for (int parity = 0; parity < 2; ++parity)
        for (int delta = -255; delta <= 255; ++delta)
            table[parity][delta + 255] = static_cast<int16_t>(RoundHalfEven(parity + delta * factor) - parity);
    return table;
}

// Only the sizes are compared; callers that need the same format check it themselves.
void CheckSameSize(int32_t width1, int32_t height1, int32_t width2, int32_t height2)
{
    if (width1 != width2 || height1 != height2)
        throw std::invalid_argument("bitmaps differ in size");
}

}  // namespace

TBitmap CreateBlankCopy(const TBitmap& bitmap)
{
    return TBitmap(bitmap.Width(), bitmap.Height(), bitmap.PixelFormat(), bitmap.RowOrder());
}

TBitmap CreateBitmapForRect(const TRect& inclusiveRect, TPixelFormat format)
{
    // For example, Left 2 and Right 5 give a width of 4.
    return TBitmap(inclusiveRect.Right - inclusiveRect.Left + 1, inclusiveRect.Bottom - inclusiveRect.Top + 1, format);
}

TBitmap CreateRgbBitmap(const TBitmap& bitmap)
{
    return TBitmap(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
}

TBitmap To24Bit(TBitmap bitmap)
{
    // A 24-bit bitmap comes back as passed in; any other format goes to ConvertTo24Bit, which
    // throws unless it is 8-bit.
    return bitmap.PixelFormat() == TPixelFormat::pf24bit ? std::move(bitmap) : ConvertTo24Bit(bitmap);
}

TBitmap ConvertTo24Bit(const TBitmap& bitmap)
{
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit)
        return bitmap;
    if (bitmap.PixelFormat() != TPixelFormat::pf8bit)
        throw std::invalid_argument("only 8-bit and 24-bit bitmaps convert to 24-bit");
    TBitmap result(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit, bitmap.RowOrder());
    const auto& palette = bitmap.Palette();
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* index = bitmap.ScanLine(y);
        uint8_t* pixel = result.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, pixel += 3) {
            // Pixel bytes come out as blue, green, red: colour 0x00102030 gives 0x10, 0x20, 0x30.
            const uint32_t colour = palette[index[x]];  // 0x00BBGGRR
            pixel[0] = static_cast<uint8_t>(colour >> 16);
            pixel[1] = static_cast<uint8_t>(colour >> 8);
            pixel[2] = static_cast<uint8_t>(colour);
        }
    }
    return result;
}

int32_t BytesPerLine(const TBitmap& bitmap)
{
    return bitmap.BytesPerLine();
}

uint8_t* PixelAddress(TBitmap& bitmap, TPoint point)
{
    // Assumes 3 bytes per pixel; the point must lie inside the bitmap.
    return bitmap.ScanLine(point.Y) + 3 * point.X;
}

uint8_t* ViewPixelAddress(const TBitmapView& view, TPoint point)
{
    return view.Row(point.Y) + 3 * point.X;
}

void CopyPixels(const TBitmap& source, TBitmap& destination)
{
    CheckSameSize(source.Width(), source.Height(), destination.Width(), destination.Height());
    if (source.PixelFormat() != destination.PixelFormat())
        throw std::invalid_argument("bitmaps differ in pixel format");
    // Each row is copied through ScanLine, padding included, so the row order of both bitmaps is
    // honoured.
    const size_t rowBytes = static_cast<size_t>(source.BytesPerLine());
    for (int32_t y = 0; y < source.Height(); ++y)
        std::memcpy(destination.ScanLine(y), source.ScanLine(y), rowBytes);
}

TRect ClipRectToBitmap(const TRect& rect, const TBitmap& bitmap)
{
    // Clamping to width and height rather than width − 1 makes Right and Bottom exclusive. For
    // example, (−5, 2, 300, 50) on a 200 × 100 bitmap gives (0, 2, 200, 50).
    return {ClampValue(rect.Left, 0, bitmap.Width()), ClampValue(rect.Top, 0, bitmap.Height()),
            ClampValue(rect.Right, 0, bitmap.Width()), ClampValue(rect.Bottom, 0, bitmap.Height())};
}

void HalveRect(TBitmap& bitmap, const TRect& rect)
{
    const TRect clipped = ClipRectToBitmap(rect, bitmap);
    if (clipped.IsEmpty())
        return;
    for (int32_t y = clipped.Top; y < clipped.Bottom; ++y) {
        uint8_t* pixel = bitmap.ScanLine(y) + 3 * clipped.Left;
        // Assumes 3 bytes per pixel; the shift rounds down, so 255 becomes 127.
        for (int32_t i = 0; i < 3 * clipped.Width(); ++i)
            pixel[i] >>= 1;
    }
}

// −30 acts as 30. The factor is rounded to float here, while BlendBitmaps divides in long double,
// so for factors that float cannot hold exactly the two tables start from slightly different
// values.
TByteBlend::TByteBlend(int32_t percent)
    : Offsets_(MakeBlendTable(static_cast<float>(std::min(std::abs(percent), 100)) / 100.0f))
{
}

void BlendViewInto(const TBitmapView& destination, const TBitmapView& source, int32_t percent)
{
    CheckSameSize(destination.Width, destination.Height, source.Width, source.Height);
    const TByteBlend blend(percent);
    // Works byte by byte, so any pixel format blends, and the row padding is left alone.
    const int32_t rowBytes = PixelBytes(destination.Width, destination.PixelFormat);
    for (int32_t y = 0; y < destination.Height; ++y) {
        uint8_t* target = destination.Row(y);
        const uint8_t* from = source.Row(y);
        // Source is the base: 0 percent writes the source and 100 keeps the destination. For
        // example, source 100, destination 200 and 25 percent give 125.
        for (int32_t i = 0; i < rowBytes; ++i)
            target[i] = blend(from[i], target[i]);
    }
}

void BlendBitmaps(TBitmap& result, const TBitmap* target, const TBitmap& start, int32_t percent)
{
    if (target == nullptr)
        return;
    // All three must match in size; the byte count per row comes from start's format alone.
    CheckSameSize(result.Width(), result.Height(), start.Width(), start.Height());
    CheckSameSize(target->Width(), target->Height(), start.Width(), start.Height());
    const long double factor = std::min(std::abs(percent), 100) / 100.0L;
    const TBlendTable table = MakeBlendTable(factor);
    const int32_t rowBytes = PixelBytes(start.Width(), static_cast<uint8_t>(start.PixelFormat()));
    for (int32_t y = 0; y < start.Height(); ++y) {
        uint8_t* out = result.ScanLine(y);
        const uint8_t* from = start.ScanLine(y);
        const uint8_t* to = target->ScanLine(y);
        for (int32_t i = 0; i < rowBytes; ++i) {
            const int base = from[i];
            // With base 10, target 20 and 50 percent, delta 10 gives offset 5, so the output is
            // 15.
            out[i] = static_cast<uint8_t>(base + table[base & 1][to[i] - base + 255]);
        }
    }
}

int32_t CountColors(const TBitmap& bitmap)
{
    // One lazily created 256-bit set of blues per (red, green) pair.
    using TBlueSet = std::array<uint64_t, 4>;
    // One pointer per (red, green) pair; a 32-byte set is allocated only for pairs that occur.
    std::vector<std::unique_ptr<TBlueSet>> sets(65536);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* pixel = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, pixel += 3) {
            // Red in the high byte and green in the low byte pick the set; blue picks word blue >>
            // 6 and bit blue & 63, so blue 200 sets bit 8 of word 3.
            auto& set = sets[(pixel[2] << 8) | pixel[1]];
            if (!set)
                set = std::make_unique<TBlueSet>();
            (*set)[pixel[0] >> 6] |= uint64_t{1} << (pixel[0] & 63);
        }
    }
    // Each distinct triple sets exactly one bit, so the total number of set bits is the number of
    // colours.
    int32_t count = 0;
    for (const auto& set : sets)
        if (set)
            for (uint64_t word : *set)
                count += std::popcount(word);
    return count;
}

}  // namespace lumbrisk
