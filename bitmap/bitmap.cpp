/*
 * Implements the working bitmap's storage and its flat view. SetSize checks the size, derives the
 * padded row length from width and bit depth, and reserves Height × BytesPerLine bytes. The copy
 * operations go through SetSize and then copy the pixels and palette. ScanLine maps a row index
 * counted from the top to its stored row according to the row order. FillBitmapView and ViewOf
 * expose that memory as a non-owning view whose Bits is row 0 and steps by RowStep.
 */
#include "bitmap/bitmap.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace lumbrisk {

int32_t TBitmap::BytesPerLineFor(int32_t width, TPixelFormat format)
{
    // The enum values are the bit counts (1, 8, 24), so this is the row's bit length, in 64 bits
    // so that large widths do not overflow before rounding.
    const int64_t bits = static_cast<int64_t>(width) * static_cast<int>(format);
    // Rounds the bits up to a multiple of 32 and converts them to bytes: width 5 at 24 bits gives
    // 120 bits, (151 / 32) × 4 = 16 bytes; width 9 at 1 bit gives 4 bytes.
    return static_cast<int32_t>(((bits + 31) / 32) * 4);
}

TBitmap::TBitmap(int32_t width, int32_t height, TPixelFormat format, TRowOrder order)
{
    SetSize(width, height, format, order);
}

TBitmap::TBitmap(const TBitmap& other)
{
    *this = other;
}

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    // Self-assignment would otherwise memcpy the block onto itself.
    if (this == &other)
        return *this;
    SetSize(other.Width_, other.Height_, other.Format_, other.Order_);
    // Only the Height × BytesPerLine bytes in use are copied; an empty bitmap copies nothing.
    if (!Empty())
        std::memcpy(Data_.Data(), other.Data_.Data(), static_cast<size_t>(BytesPerLine_) * Height_);
    Palette_ = other.Palette_;
    PaletteSize_ = other.PaletteSize_;
    return *this;
}

void TBitmap::SetSize(int32_t width, int32_t height, TPixelFormat format, TRowOrder order)
{
    // Rejects the size before any member changes, so a throwing call leaves the bitmap as it was.
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative bitmap size");
    Width_ = width;
    Height_ = height;
    Format_ = format;
    Order_ = order;
    BytesPerLine_ = BytesPerLineFor(width, format);
    const size_t needed = static_cast<size_t>(BytesPerLine_) * static_cast<size_t>(height);
    Data_.Reserve(needed);
}

uint8_t* TBitmap::ScanLine(int32_t y)
{
    assert(y >= 0 && y < Height_);
    // Bottom-up storage keeps the top row last: with height 3, y = 0 maps to stored row 2.
    const int32_t stored = Order_ == TRowOrder::BottomUp ? Height_ - 1 - y : y;
    return Data_.Data() + static_cast<ptrdiff_t>(stored) * BytesPerLine_;
}

const uint8_t* TBitmap::ScanLine(int32_t y) const
{
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

TPixelFormat FillBitmapView(TBitmap& bitmap, TBitmapView& view)
{
    view.Width = bitmap.Width();
    view.Height = bitmap.Height();
    // An empty bitmap has no row 0, and ScanLine(0) would trip its assert, so Bits stays null.
    view.Bits = bitmap.Empty() ? nullptr : bitmap.ScanLine(0);
    view.RowStep = bitmap.RowStep();
    view.PixelFormat = static_cast<uint8_t>(bitmap.PixelFormat());
    return bitmap.PixelFormat();
}

TBitmapView ViewOf(TBitmap& bitmap)
{
    TBitmapView view;
    FillBitmapView(bitmap, view);
    return view;
}

}  // namespace lumbrisk
