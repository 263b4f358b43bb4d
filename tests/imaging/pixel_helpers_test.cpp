/*
 * Checks the pixel helpers on 24-bit bitmaps stored both bottom-up and top-down. Each
 * parameterised test runs once per TRowOrder, and because FillPattern writes through ScanLine, the
 * expectations hold per logical row whatever the storage order. The tests cover darkening a
 * clipped rectangle, blending views and bitmaps with their rounding and clamping, counting
 * distinct colours, copying and addressing pixels, and the sizes of newly created bitmaps.
 */
#include "imaging/pixel_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace lumbrisk {
namespace {

// Fills a bitmap with a pattern that depends only on (x, y, channel), whatever the row order.
void FillPattern(TBitmap& bitmap, int seed)
{
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                bitmap.ScanLine(y)[3 * x + c] = static_cast<uint8_t>((x * 37 + y * 11 + c * 5 + seed) * 13);
}

class PixelHelpersBothOrders : public ::testing::TestWithParam<TRowOrder> {};

TEST_P(PixelHelpersBothOrders, HalveRectDarkensOnlyTheClippedArea)
{
    TBitmap bitmap(6, 5, TPixelFormat::pf24bit, GetParam());
    FillPattern(bitmap, 1);
    const TBitmap before = bitmap;
    // Right and bottom are exclusive, so only columns 4 and 5 of rows 0 and 1 of the 6 × 5 bitmap
    // change.
    HalveRect(bitmap, {4, -3, 10, 2});  // clipped to x 4..5, y 0..1
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint8_t old = before.ScanLine(y)[3 * x + c];
                const bool inside = x >= 4 && y < 2;
                // Inside the rectangle each byte is halved by a right shift, so 7 becomes 3.
                EXPECT_EQ(bitmap.ScanLine(y)[3 * x + c], inside ? old >> 1 : old);
            }
}

TEST_P(PixelHelpersBothOrders, BlendViewIntoRoundsHalvesToEven)
{
    TBitmap destination(3, 2, TPixelFormat::pf24bit, GetParam());
    // The source uses the opposite row order, so the blend must pair logical rows, not rows in
    // memory.
    TBitmap source(3, 2, TPixelFormat::pf24bit,
                   GetParam() == TRowOrder::TopDown ? TRowOrder::BottomUp : TRowOrder::TopDown);
    FillPattern(destination, 0);
    FillPattern(source, 0);
    // s = 1, d = 2 at 50 %: 1.5 → 2; s = 2, d = 3: 2.5 → 2; s = 10, d = 0 at 50 %: 5.
    destination.ScanLine(0)[0] = 2;
    source.ScanLine(0)[0] = 1;
    destination.ScanLine(0)[1] = 3;
    source.ScanLine(0)[1] = 2;
    destination.ScanLine(1)[2] = 0;
    source.ScanLine(1)[2] = 10;
    // The expectations treat -50 as an even mix.
    BlendViewInto(ViewOf(destination), ViewOf(source), -50);
    EXPECT_EQ(destination.ScanLine(0)[0], 2);
    EXPECT_EQ(destination.ScanLine(0)[1], 2);
    EXPECT_EQ(destination.ScanLine(1)[2], 5);
    // Both bitmaps got the same pattern, so untouched bytes are equal and must keep their value.
    EXPECT_EQ(destination.ScanLine(1)[3], source.ScanLine(1)[3]);  // equal bytes stay
}

TEST_P(PixelHelpersBothOrders, BlendBitmapsMovesFromStartToTarget)
{
    TBitmap start(4, 3, TPixelFormat::pf24bit, GetParam());
    TBitmap target(4, 3, TPixelFormat::pf24bit, GetParam());
    TBitmap result(4, 3, TPixelFormat::pf24bit, GetParam());
    FillPattern(start, 3);
    FillPattern(target, 8);
    // The percentage runs from start at 0 to target at 100.
    BlendBitmaps(result, &target, start, 100);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(result.ScanLine(y), target.ScanLine(y), 12));
    BlendBitmaps(result, &target, start, 0);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(0, std::memcmp(result.ScanLine(y), start.ScanLine(y), 12));
    start.ScanLine(0)[0] = 100;
    target.ScanLine(0)[0] = 201;
    BlendBitmaps(result, &target, start, 250);  // clamped to 100 %
    EXPECT_EQ(result.ScanLine(0)[0], 201);
    BlendBitmaps(result, &target, start, 50);  // 150.5 → 150
    EXPECT_EQ(result.ScanLine(0)[0], 150);
    result.ScanLine(0)[0] = 9;
    // With no target the result is left alone, so the 9 written just before survives.
    BlendBitmaps(result, nullptr, start, 50);
    EXPECT_EQ(result.ScanLine(0)[0], 9);
}

TEST_P(PixelHelpersBothOrders, CountColors)
{
    TBitmap bitmap(16, 16, TPixelFormat::pf24bit, GetParam());
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = pixel[1] = pixel[2] = 0x80;
        }
    // A single grey across all 256 pixels counts as one colour.
    EXPECT_EQ(CountColors(bitmap), 1);
    FillPattern(bitmap, 5);
    bitmap.ScanLine(0)[0] = 0;
    bitmap.ScanLine(0)[1] = 0;
    bitmap.ScanLine(0)[2] = 0;
    bitmap.ScanLine(1)[0] = 255;
    bitmap.ScanLine(1)[1] = 0;
    bitmap.ScanLine(1)[2] = 0;
    bitmap.ScanLine(2)[0] = 0;
    bitmap.ScanLine(2)[1] = 0;
    bitmap.ScanLine(2)[2] = 255;
    const int32_t count = CountColors(bitmap);
    std::set<uint32_t> distinct;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            // Packs the three bytes into one key, so the set holds one entry per distinct pixel
            // value.
            distinct.insert(pixel[0] | pixel[1] << 8 | pixel[2] << 16);
        }
    EXPECT_EQ(count, static_cast<int32_t>(distinct.size()));
}

TEST_P(PixelHelpersBothOrders, CopyPixelsKeepsRowsInPlace)
{
    TBitmap source(5, 4, TPixelFormat::pf24bit, GetParam());
    FillPattern(source, 2);
    TBitmap destination(5, 4);
    // The destination uses the constructor's default format and order, yet its rows must still
    // match the source by logical index.
    CopyPixels(source, destination);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(destination.ScanLine(y), source.ScanLine(y), 15));
    // Pixel (2, 3) lies 3 × 2 = 6 bytes into row 3.
    EXPECT_EQ(PixelAddress(source, {2, 3}), source.ScanLine(3) + 6);
    EXPECT_EQ(ViewPixelAddress(ViewOf(source), {2, 3}), source.ScanLine(3) + 6);
}

INSTANTIATE_TEST_SUITE_P(RowOrders, PixelHelpersBothOrders, ::testing::Values(TRowOrder::BottomUp, TRowOrder::TopDown));

TEST(PixelHelpers, CreatedBitmapsHaveTheRightSizes)
{
    const TBitmap forRect = CreateBitmapForRect({2, 3, 11, 7}, TPixelFormat::pf24bit);
    // The expected size is right − left + 1 = 10 wide and bottom − top + 1 = 5 high.
    EXPECT_EQ(forRect.Width(), 10);
    EXPECT_EQ(forRect.Height(), 5);
    TBitmap palette(7, 2, TPixelFormat::pf8bit);
    EXPECT_EQ(CreateBlankCopy(palette).PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(CreateRgbBitmap(palette).PixelFormat(), TPixelFormat::pf24bit);
    // Seven one-byte pixels are padded up to 8 bytes per row.
    EXPECT_EQ(BytesPerLine(palette), 8);
    // Left and top clamp to 0 and right clamps to the width of 7, while a bottom of 1 is already
    // inside.
    EXPECT_EQ(ClipRectToBitmap({-5, -1, 100, 1}, palette), (TRect{0, 0, 7, 1}));
}

}  // namespace
}  // namespace lumbrisk
