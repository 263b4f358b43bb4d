/*
 * Checks TBitmap's row layout: strides padded to four bytes, bottom-up rows addressed from the
 * highest row downward with a negative step, views that address the same rows in both orders, and
 * copies that keep pixels, palette entries and palette size.
 */
#include "bitmap/bitmap.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytes)
{
    struct Case {
        int32_t width;
        TPixelFormat format;
        int32_t bytes;
    };
    // Width 5 at 24 bits is 15 bytes, padded to 16; 33 pixels at 1 bit need 5 bytes, padded to 8.
    for (const Case& c :
         {Case{1, TPixelFormat::pf24bit, 4}, Case{3, TPixelFormat::pf24bit, 12}, Case{5, TPixelFormat::pf24bit, 16},
          Case{5, TPixelFormat::pf8bit, 8}, Case{33, TPixelFormat::pf1bit, 8}})
        EXPECT_EQ(TBitmap(c.width, 2, c.format).BytesPerLine(), c.bytes) << c.width;
}

TEST(Bitmap, BottomUpRowsStartAtTheHighestAddress)
{
    TBitmap bottomUp(3, 4);
    EXPECT_EQ(bottomUp.RowStep(), -12);
    // Three 24-bit pixels are 9 bytes, padded to 12; with four rows bottom-up, row 0 starts three
    // rows up from the base.
    EXPECT_EQ(bottomUp.ScanLine(0), bottomUp.Memory() + 3 * 12);
    EXPECT_EQ(bottomUp.ScanLine(1) - bottomUp.ScanLine(0), bottomUp.RowStep());

    TBitmap topDown(3, 4, TPixelFormat::pf24bit, TRowOrder::TopDown);
    EXPECT_EQ(topDown.RowStep(), 12);
    EXPECT_EQ(topDown.ScanLine(0), topDown.Memory());
}

TEST(Bitmap, ViewAddressesTheSameRowsAsTheBitmap)
{
    for (TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
        TBitmap bitmap(5, 3, TPixelFormat::pf24bit, order);
        TBitmapView view;
        EXPECT_EQ(FillBitmapView(bitmap, view), TPixelFormat::pf24bit);
        EXPECT_EQ(view.Width, 5);
        EXPECT_EQ(view.Height, 3);
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_EQ(view.Row(y), bitmap.ScanLine(y));
        // Memory() is the lowest address in both orders: bottom-up it is the start of the last
        // row, not of row 0.
        EXPECT_EQ(view.LowestAddress(), bitmap.Memory());
    }
}

TEST(Bitmap, CopyKeepsPixelsAndPalette)
{
    TBitmap original(2, 2, TPixelFormat::pf8bit);
    original.ScanLine(0)[0] = 7;
    original.ScanLine(1)[1] = 9;
    original.Palette()[7] = 0x00112233;
    original.SetPaletteSize(8);
    const TBitmap copy = original;
    EXPECT_EQ(copy.ScanLine(0)[0], 7);
    EXPECT_EQ(copy.ScanLine(1)[1], 9);
    EXPECT_EQ(copy.Palette()[7], 0x00112233u);
    EXPECT_EQ(copy.PaletteSize(), 8);
}

}  // namespace
}  // namespace lumbrisk
