/*
 * Checks where the thumbnail and icon pictures are placed and how big they are, and that the
 * reduction matches two chained area-average resamplings. It also checks that a pending stop
 * request ends the reduction with ECancelled, and that the three rotate-command icons each hold
 * the framed picture on the key colour, turned its own way.
 */
#include "imaging/preview_reduction.h"

#include <gtest/gtest.h>

#include "common/cancellation.h"
#include "imaging/resample_area_average.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;
using testing::PatternBitmap;
using testing::SamePixels;

TEST(PreviewRects, FitThe153ThumbnailAndThe58IconMovedIntoTheFrame)
{
    const struct {
        int32_t Width, Height;
        TRect Thumbnail, Icon;
    } cases[] = {
        // 1000 x 153 / 2000 = 76.5 and 1000 x 58 / 2000 = 29: halves go up, as the sizes are
        // scaled by multiply-then-divide rounded to nearest
        {2000, 1000, {0, 38, 153, 115}, {1, 15, 59, 44}},
        {1000, 2000, {38, 0, 115, 153}, {15, 1, 44, 59}},
        {100, 50, {26, 51, 126, 101}, {1, 15, 59, 44}},
        {40, 30, {56, 61, 96, 91}, {10, 15, 50, 45}},
    };
    // Pictures are scaled to fit 153 and 58 with their aspect kept, but never enlarged, then
    // centred with the half pixel dropped: (153 − 77) / 2 = 38 and (153 − 100) / 2 = 26.5 → 26.
    // The icon is centred in a 60-pixel square, so (60 − 29) / 2 = 15.5 → 15.
    for (const auto& testCase : cases) {
        const TPreviewRects rects = PreviewRects(testCase.Width, testCase.Height);
        EXPECT_EQ(rects.Thumbnail, testCase.Thumbnail) << testCase.Width << "x" << testCase.Height;
        EXPECT_EQ(rects.Icon, testCase.Icon) << testCase.Width << "x" << testCase.Height;
    }
}

TEST(ReducePreviews, AreaAveragesThePictureThenTheThumbnail)
{
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
        TBitmap picture = PatternBitmap(2000, 1000, order);
        TBitmap thumbnail;
        TBitmap icon;
        ReducePreviews(ViewOf(picture), thumbnail, icon);
        ASSERT_EQ(thumbnail.Width(), 153);
        ASSERT_EQ(thumbnail.Height(), 77);
        ASSERT_EQ(icon.Width(), 58);
        ASSERT_EQ(icon.Height(), 29);

        // The expected icon is resampled from the expected thumbnail, not from the picture, so the
        // check follows the same two steps.
        TBitmap expectedThumbnail(153, 77);
        ResampleAreaAverage(ViewOf(picture), ViewOf(expectedThumbnail), 256, {});
        TBitmap expectedIcon(58, 29);
        ResampleAreaAverage(ViewOf(expectedThumbnail), ViewOf(expectedIcon), 256, {});
        EXPECT_TRUE(SamePixels(thumbnail, expectedThumbnail));
        EXPECT_TRUE(SamePixels(icon, expectedIcon));
    }
}

TEST(ReducePreviews, StopRequestEndsTheReduction)
{
    TBitmap picture = PatternBitmap(400, 300, TRowOrder::BottomUp);
    TCancellationFlag stop;
    // The flag is raised before the call, so the call must throw ECancelled instead of returning
    // previews.
    stop.Request();
    TBitmap thumbnail;
    TBitmap icon;
    EXPECT_THROW(ReducePreviews(ViewOf(picture), thumbnail, icon, {{}, &stop}), ECancelled);
}

// The icon picture sits inside a white frame on the key colour; the three turns follow.
TEST(RotateCommandIcons, FramedPictureOnTheKeyColourInThreeTurns)
{
    const TPreviewRects rects = PreviewRects(2000, 1000);  // icon picture at (1, 15)..(59, 44)
    const TBitmap picture = FlatBitmap(58, 29, TRowOrder::TopDown, 10, 20, 30);
    const std::array<TBitmap, 3> icons = RotateCommandIcons(picture, rects);
    // Packs a pixel as blue << 16 | green << 8 | red, in the byte order of the scan line.
    const auto colourAt = [](const TBitmap& icon, int32_t x, int32_t y) {
        const uint8_t* pixel = icon.ScanLine(y) + 3 * x;
        return static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[2];
    };
    constexpr uint32_t kPicture = 0x0A141E;  // blue 10, green 20, red 30
    // Before turning, (x, y) of the upright icon: its key colour, frame and picture.
    const struct {
        int32_t X, Y;
        uint32_t Colour;
    } upright[] = {
        {0, 0, kRotateIconKeyColour},
        {30, 13, kRotateIconKeyColour},
        {30, 14, 0xFFFFFF},
        {0, 14, 0xFFFFFF},
        {59, 30, 0xFFFFFF},
        {30, 44, 0xFFFFFF},
        {1, 15, kPicture},
        {58, 43, kPicture},
        {30, 45, kRotateIconKeyColour},
    };
    for (const auto& point : upright) {
        // counter-clockwise: (x, y) goes to (y, 59 − x); clockwise: (59 − y, x); half: (59 − x, 59 − y)
        EXPECT_EQ(colourAt(icons[0], point.Y, 59 - point.X), point.Colour) << point.X << "," << point.Y;
        EXPECT_EQ(colourAt(icons[1], 59 - point.Y, point.X), point.Colour) << point.X << "," << point.Y;
        EXPECT_EQ(colourAt(icons[2], 59 - point.X, 59 - point.Y), point.Colour) << point.X << "," << point.Y;
    }
    // Each turn keeps the square size.
    for (const TBitmap& icon : icons) {
        EXPECT_EQ(icon.Width(), kRotateIconSize);
        EXPECT_EQ(icon.Height(), kRotateIconSize);
    }
}

}  // namespace
}  // namespace lumbrisk
