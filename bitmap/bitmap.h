// The working bitmap and its flat view: the one pixel layout of the program.
//
// A 24-bit bitmap stores each pixel as blue, green, red; every row is padded to a multiple of
// 4 bytes; rows are stored bottom-up by default (row 0, the top row, at the highest address),
// top-down on request. 8-bit bitmaps carry a palette of 0x00BBGGRR colours and are used for
// display; 1-bit bitmaps are masks (one bit per pixel, most significant bit first). Code never
// assumes a row order: it steps by RowStep(), the signed byte distance from row y to row y + 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/geometry.h"
#include "common/uninitialized_array.h"

namespace lumbrisk {

enum class TPixelFormat : uint8_t { pf1bit = 1, pf8bit = 8, pf24bit = 24 };

enum class TRowOrder : uint8_t { BottomUp, TopDown };

class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit,
            TRowOrder order = TRowOrder::BottomUp);

    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    // Changes size, format or order; the pixel contents are undefined afterwards (nothing is
    // zero-filled: every user writes each row before reading it). The memory block is kept
    // when it is large enough, so repeated runs reuse it.
    void SetSize(int32_t width, int32_t height, TPixelFormat format = TPixelFormat::pf24bit,
                 TRowOrder order = TRowOrder::BottomUp);

    int32_t Width() const { return Width_; }
    int32_t Height() const { return Height_; }
    bool Empty() const { return Width_ <= 0 || Height_ <= 0; }
    TPixelFormat PixelFormat() const { return Format_; }
    TRowOrder RowOrder() const { return Order_; }
    // Padded row length in bytes.
    int32_t BytesPerLine() const { return BytesPerLine_; }
    // Address of row 1 minus address of row 0: negative for bottom-up storage.
    int32_t RowStep() const { return Order_ == TRowOrder::BottomUp ? -BytesPerLine_ : BytesPerLine_; }

    uint8_t* ScanLine(int32_t y);
    const uint8_t* ScanLine(int32_t y) const;
    // Lowest address of the pixel block (Height() × BytesPerLine() bytes).
    uint8_t* Memory() { return Data_.Data(); }
    const uint8_t* Memory() const { return Data_.Data(); }

    // Palette of an 8-bit bitmap, colours as 0x00BBGGRR; PaletteSize() entries are in use.
    std::array<uint32_t, 256>& Palette() { return Palette_; }
    const std::array<uint32_t, 256>& Palette() const { return Palette_; }
    int32_t PaletteSize() const { return PaletteSize_; }
    void SetPaletteSize(int32_t size) { PaletteSize_ = size; }

    static int32_t BytesPerLineFor(int32_t width, TPixelFormat format);

private:
    int32_t Width_ = 0;
    int32_t Height_ = 0;
    TPixelFormat Format_ = TPixelFormat::pf24bit;
    TRowOrder Order_ = TRowOrder::BottomUp;
    int32_t BytesPerLine_ = 0;
    TUninitializedArray<uint8_t> Data_;
    std::array<uint32_t, 256> Palette_{};
    int32_t PaletteSize_ = 0;
};

// A non-owning flat view of a bitmap's pixel memory. Row y starts at Bits + y × RowStep.
struct TBitmapView {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t* Bits = nullptr;  // row 0, the top row
    int32_t RowStep = 0;      // signed byte distance from row y to row y + 1
    uint8_t PixelFormat = 0;  // TPixelFormat code

    uint8_t* Row(int32_t y) const { return Bits + static_cast<ptrdiff_t>(y) * RowStep; }
    // Lowest address of the pixel block; flat operations cover |RowStep| × Height bytes.
    uint8_t* LowestAddress() const { return RowStep < 0 ? Row(Height - 1) : Bits; }
};

// Fills the view from the bitmap and returns the bitmap's pixel format.
TPixelFormat FillBitmapView(TBitmap& bitmap, TBitmapView& view);
TBitmapView ViewOf(TBitmap& bitmap);

}  // namespace lumbrisk
