/*
 * Tests RotateBitmap and the rotate modification kind on pictures whose pixels record their own
 * coordinates. After a turn or mirror, reading a result pixel tells which source pixel it came
 * from. Each case gives that mapping as a function of the result coordinates. All four pairings of
 * source and result row order are tried, and unknown codes and an 8-bit format must raise
 * std::invalid_argument.
 */
#include "imaging/rotate_bitmap.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/modification_kinds.h"

namespace lumbrisk {
namespace {

// Each pixel holds its own coordinates: blue x, green y, red a tag.
TBitmap Numbered(int32_t width, int32_t height, TRowOrder order)
{
    TBitmap bitmap(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = static_cast<uint8_t>(x);
            pixel[1] = static_cast<uint8_t>(y);
            pixel[2] = 200;
        }
    return bitmap;
}

// Reads back the coordinates Numbered stored, that is, the source position a result pixel was
// copied from; each is kept in one byte, so this only holds for sides under 256.
std::pair<int, int> SourceOf(const TBitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
    return {pixel[0], pixel[1]};
}

TEST(RotateBitmap, EveryCodeOnEitherRowOrder)
{
    const int32_t w = 5, h = 3;
    struct Case {
        int32_t code;
        int32_t width, height;
        std::pair<int, int> (*source)(int, int);
    };
    // Each mapping takes result (x, y) to its source position, with 3 and 5 standing for h and w;
    // clockwise, result (0, 0) comes from source (0, 2), the bottom-left pixel.
    const Case cases[] = {
        {rcClockwise, h, w,
         [](int x, int y) {
             return std::pair{y, 3 - 1 - x};
         }},
        {rcCounterClockwise, h, w,
         [](int x, int y) {
             return std::pair{5 - 1 - y, x};
         }},
        {rcHalfTurn, w, h,
         [](int x, int y) {
             return std::pair{5 - 1 - x, 3 - 1 - y};
         }},
        {rcMirror, w, h,
         [](int x, int y) {
             return std::pair{5 - 1 - x, y};
         }},
    };
    // The same mappings are expected for every pairing, so ScanLine(y) addresses picture row y
    // whatever order the rows are stored in.
    for (TRowOrder sourceOrder : {TRowOrder::BottomUp, TRowOrder::TopDown})
        for (TRowOrder resultOrder : {TRowOrder::BottomUp, TRowOrder::TopDown})
            for (const Case& c : cases) {
                TBitmap source = Numbered(w, h, sourceOrder);
                const TBitmap result = RotateBitmap(ViewOf(source), c.code, resultOrder);
                ASSERT_EQ(result.Width(), c.width);
                ASSERT_EQ(result.Height(), c.height);
                EXPECT_EQ(result.RowOrder(), resultOrder);
                for (int32_t y = 0; y < c.height; ++y)
                    for (int32_t x = 0; x < c.width; ++x) {
                        EXPECT_EQ(SourceOf(result, x, y), c.source(x, y))
                            << "code " << c.code << " at " << x << "," << y;
                        EXPECT_EQ(result.ScanLine(y)[3 * x + 2], 200);
                    }
            }
}

TEST(RotateBitmap, ClockwiseMovesTheTopLeftPixelToTheTopRight)
{
    TBitmap source = Numbered(4, 2, TRowOrder::BottomUp);
    const TBitmap result = RotateBitmap(ViewOf(source), rcClockwise);
    ASSERT_EQ(result.Width(), 2);
    ASSERT_EQ(result.Height(), 4);
    // In a 4×2 source, source (0, 0) lands at result (1, 0), as the clockwise mapping (y, h − 1 −
    // x) gives with h = 2.
    EXPECT_EQ(SourceOf(result, 1, 0), (std::pair{0, 0}));
}

TEST(RotateBitmap, RefusesUnknownCodesAndOtherFormats)
{
    TBitmap source = Numbered(2, 2, TRowOrder::BottomUp);
    EXPECT_THROW(RotateBitmap(ViewOf(source), 0), std::invalid_argument);
    EXPECT_THROW(RotateBitmap(ViewOf(source), 5), std::invalid_argument);
    TBitmap palette(2, 2, TPixelFormat::pf8bit);
    EXPECT_THROW(RotateBitmap(ViewOf(palette), 1), std::invalid_argument);
}

TEST(ModificationKinds, RotateWorksInPlaceOnTheWorkingBitmap)
{
    const TModificationKind* rotate = ModificationKindOf(mtRotate);
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->Name, "Rotate");
    TBitmap working = Numbered(4, 2, TRowOrder::TopDown);
    TModifierEntry entry;
    entry.ModifyType = mtRotate;
    entry.Value1 = rcCounterClockwise;
    // Apply reads through the view of the working bitmap and writes the rotated picture back into
    // that same bitmap, which keeps its TopDown row order.
    rotate->Apply(entry, ViewOf(working), working);
    ASSERT_EQ(working.Width(), 2);
    EXPECT_EQ(working.RowOrder(), TRowOrder::TopDown);
    // Counter-clockwise, result (0, 0) comes from source (w − 1 − y, x) = (3, 0), the top-right
    // pixel.
    EXPECT_EQ(SourceOf(working, 0, 0), (std::pair{3, 0}));
    // Kind 11 has no entry and yields nullptr instead of throwing.
    EXPECT_EQ(ModificationKindOf(11), nullptr);
}

}  // namespace
}  // namespace lumbrisk
