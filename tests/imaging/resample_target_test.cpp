/*
 * Checks how a resample request becomes a target size, when the resample can be skipped, and that
 * the target bitmap is made at that size. A table of cases feeds ComputeTargetSize and
 * NoResizeNeeded the same request and source size, so each row fixes both the size and the skip
 * decision. The second test expects EPictureTooLarge for oversized targets, and shows that
 * negative sizes only fail later, in ResampleBitmap.
 */
#include "imaging/resample_target.h"

#include <gtest/gtest.h>

#include "bitmap/picture_limits.h"
#include "imaging/resample_bitmap.h"

namespace lumbrisk {
namespace {

// One row of the table: a label shown on failure, the request, the source's pixel size, and what
// the two functions must return.
struct TTargetCase {
    const char* What;
    TResampleSizeRequest Request;
    int32_t SourceWidth, SourceHeight;
    TTargetSize Expected;
    bool Skipped;
};

TEST(ResampleTarget, SizesAndSkipsFollowPurposeAndUnits)
{
    // Worked numbers: an 800×800 box on 1000×500 scales by 0.8 to 800×400; 50 % of 1000 is 500 and
    // the derived height is 500 × 500 / 1000 = 250; inches give 2000 × 300 / 1000 = 600; the
    // largest thumbnail's height is INT32_MAX / 2 = 1073741823.5, rounded to the even 1073741824.
    const TTargetCase cases[] = {
        {"thumbnail box limits the width", {rpThumbnail, 800, 800}, 1000, 500, {800, 400}, false},
        {"thumbnail box limits the height", {rpThumbnail, 800, 200}, 1000, 500, {400, 200}, false},
        {"a fitting picture is never enlarged", {rpThumbnail, 1600, 1600}, 1000, 500, {1600, 800}, true},
        {"thumbnail height in percent", {rpThumbnail, 1000, 50, ruPixels, ruPercent}, 1000, 500, {500, 250}, false},
        {"half the width in percent, height derived",
         {rpResizedImage, 50, 0, ruPercent, ruPixels},
         1000,
         500,
         {500, 250},
         false},
        {"inches at 300 DPI, height derived",
         {rpResizedImage, 2000, 0, ruInches, ruPixels, 300, 300},
         1000,
         500,
         {600, 300},
         false},
        {"inches convert the height with the width's unit",
         {rpResizedImage, 2000, 1500, ruInches, ruPixels, 300, 200},
         1000,
         500,
         {600, 300},
         false},
        {"width derived from the height", {rpResizedImage, 0, 100}, 1000, 500, {200, 100}, false},
        {"both fields 0 is no resize", {rpResizedImage, 0, 0}, 1000, 500, {0, 0}, true},
        {"the source's own size is no resize", {rpResizedImage, 1000, 500}, 1000, 500, {1000, 500}, true},
        {"an explicit size that distorts", {rpResizedImage, 300, 300}, 1000, 500, {300, 300}, false},
        {"halves round to even", {rpResizedImage, 0, 5}, 3, 2, {8, 5}, false},  // 1.5 × 5 = 7.5 → 8
        {"a source of no pixels", {rpResizedImage, 100, 100}, 0, 0, {0, 0}, true},
        // The fields' extremes overflow nothing; a resize to them is refused (below).
        {"the largest size", {rpResizedImage, INT32_MAX, INT32_MAX}, 1000, 500, {INT32_MAX, INT32_MAX}, false},
        {"the smallest size", {rpResizedImage, INT32_MIN, INT32_MIN}, 1000, 500, {INT32_MIN, INT32_MIN}, false},
        {"the largest thumbnail", {rpThumbnail, INT32_MAX, INT32_MAX}, 1000, 500, {INT32_MAX, 1073741824}, true},
    };
    for (const TTargetCase& item : cases) {
        SCOPED_TRACE(item.What);
        EXPECT_EQ(ComputeTargetSize(item.Request, item.SourceWidth, item.SourceHeight), item.Expected);
        // The skip decision is separate from the size: for a thumbnail box the picture already
        // fits, the size is the enlarged one (1600×800 from a 1600 box), yet the resample is
        // skipped.
        EXPECT_EQ(NoResizeNeeded(item.Request, item.SourceWidth, item.SourceHeight), item.Skipped);
    }
}

TEST(ResampleTarget, TargetBitmapHasTheSizeAndRefusesImpossibleOnes)
{
    const TBitmap target = CreateResampleTarget({rpThumbnail, 800, 800}, 1000, 500, TRowOrder::TopDown);
    EXPECT_EQ(target.Width(), 800);
    EXPECT_EQ(target.Height(), 400);
    EXPECT_EQ(target.RowOrder(), TRowOrder::TopDown);
    EXPECT_EQ(target.PixelFormat(), TPixelFormat::pf24bit);

    // 10000 % of a 20000-pixel side is 2,000,000 pixels a side; the size is computed, but the
    // bitmap is refused.
    EXPECT_THROW(CreateResampleTarget({rpResizedImage, 10000, 10000, ruPercent, ruPercent}, 20000, 20000),
                 EPictureTooLarge);

    EXPECT_THROW(CreateResampleTarget({rpResizedImage, INT32_MAX, INT32_MAX}, 1000, 500), EPictureTooLarge);

    // A negative size from values outside the fields' ranges fails when resampling, not before.
    TBitmap empty = CreateResampleTarget({rpResizedImage, -5, 10}, 100, 100);
    const TBitmap source(4, 4);
    try {
        ResampleBitmap(source, empty, rmBicubicHQVF, 256);
        FAIL() << "no error";
    } catch (const EResample& error) {
        EXPECT_STREQ(error.what(), "Result bitmap is not created");
    }
    // INT32_MIN in both fields passes through ComputeTargetSize unchanged, and it too fails only
    // in ResampleBitmap.
    TBitmap smallest = CreateResampleTarget({rpResizedImage, INT32_MIN, INT32_MIN}, 100, 100);
    EXPECT_THROW(ResampleBitmap(source, smallest, rmBicubicHQVF, 256), EResample);
}

}  // namespace
}  // namespace lumbrisk
