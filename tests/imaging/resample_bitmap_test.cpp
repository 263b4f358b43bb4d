/*
 * Tests the resampling front end and its parts. These are the area-average coverage tables and the
 * fidelity blend used by rmBicubicHQVF when shrinking, the contributor lists and kernels of the
 * filtered methods, and the checks on the inputs. Every method is also run with both row orders,
 * with a flat picture and with progress and cancellation. All results are compared through
 * ResampleBitmap, which picks the method's path from the method number.
 */
#include "imaging/resample_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imaging/resample_area_average.h"
#include "imaging/resample_filters.h"
#include "imaging/resample_two_pass.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;
using testing::PatternBitmap;
using testing::SamePixels;

// The destination's size and row order are chosen before the call, because ResampleBitmap fills an
// existing bitmap and takes the target size from it.
TBitmap Resampled(const TBitmap& source, int32_t width, int32_t height, int32_t method, int32_t fidelity,
                  TRowOrder order = TRowOrder::BottomUp)
{
    TBitmap destination(width, height, TPixelFormat::pf24bit, order);
    ResampleBitmap(source, destination, method, fidelity);
    return destination;
}

TEST(ResampleAreaAverage, ThreeColumnsToTwoShareTheMiddleOne)
{
    // Each destination column covers 1.5 source columns. The first takes all of column 0 (1 / 1.5
    // = 2/3) and half of column 1 (0.5 / 1.5 = 1/3), and the second mirrors that.
    const TCoverage coverage = AreaCoverage(3, 2);
    ASSERT_EQ(coverage.Count, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(coverage.SourceStart, (std::vector<int32_t>{0, 1}));
    EXPECT_FLOAT_EQ(coverage.Weights[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(coverage.Weights[1], 1.0f / 3);
    EXPECT_FLOAT_EQ(coverage.Weights[2], 1.0f / 3);
    EXPECT_FLOAT_EQ(coverage.Weights[3], 2.0f / 3);

    TBitmap source(3, 1);
    const uint8_t values[3] = {30, 90, 240};
    for (int x = 0; x < 3; ++x)
        for (int channel = 0; channel < 3; ++channel)
            source.ScanLine(0)[3 * x + channel] = values[x];
    // Fidelity 256 gives the pure area average: 20 + 30 = 50 and 30 + 160 = 190.
    const TBitmap result = Resampled(source, 2, 1, rmBicubicHQVF, 256);
    EXPECT_EQ(result.ScanLine(0)[0], 50);   // 2/3 × 30 + 1/3 × 90
    EXPECT_EQ(result.ScanLine(0)[3], 190);  // 1/3 × 90 + 2/3 × 240
}

TEST(ResampleAreaAverage, WeightsOfEveryDestinationSumToOne)
{
    for (const auto& [source, destination] :
         std::vector<std::pair<int, int>>{{7, 3}, {1000, 333}, {6000, 1600}, {5, 5}}) {
        const TCoverage coverage = AreaCoverage(source, destination);
        // Every destination's weights are read from its First offset, for Count entries, and must
        // add up to 1 within single-precision error.
        for (int32_t index = 0; index < destination; ++index) {
            double sum = 0;
            for (int32_t k = 0; k < coverage.Count[index]; ++k)
                sum += coverage.Weights[coverage.First[index] + k];
            EXPECT_NEAR(sum, 1.0, 1e-4) << source << " to " << destination << " at " << index;
        }
        // The last destination ends at the source's end (an extra index may carry a rounding rest).
        EXPECT_GE(coverage.SourceStart.back() + coverage.Count.back(), source);
        EXPECT_LE(coverage.SourceStart.back() + coverage.Count.back(), source + 1);
    }
}

// When the size is unchanged, the fidelity must not matter and the pixels must come back exactly.
TEST(ResampleAreaAverage, SameSizeReturnsTheSourceAtAnyFidelity)
{
    const TBitmap source = PatternBitmap(13, 7, TRowOrder::BottomUp);
    for (int32_t fidelity : {0, 100, 256})
        EXPECT_TRUE(SamePixels(Resampled(source, 13, 7, rmBicubicHQVF, fidelity), source)) << fidelity;
}

TEST(ResampleAreaAverage, FidelityZeroIsThePointSampleAndBetweenBlends)
{
    // Four columns to two: the point samples are columns round(0.98) = 1 and round(2.98) = 3.
    TBitmap source(4, 1);
    const uint8_t values[4] = {0, 100, 200, 40};
    for (int x = 0; x < 4; ++x)
        for (int channel = 0; channel < 3; ++channel)
            source.ScanLine(0)[3 * x + channel] = values[x];
    const TBitmap point = Resampled(source, 2, 1, rmBicubicHQVF, 0);
    EXPECT_EQ(point.ScanLine(0)[0], 100);
    EXPECT_EQ(point.ScanLine(0)[3], 40);
    // The area averages are (0 + 100) / 2 = 50 and (200 + 40) / 2 = 120. The blend subtracts from
    // the point sample a rounded 128/256 of the difference between the point sample and the
    // average: 100 − 50 = 50, and 40 − 120 = −80.
    const TBitmap half = Resampled(source, 2, 1, rmBicubicHQVF, 128);
    EXPECT_EQ(half.ScanLine(0)[0], 75);  // 100 − floor((128 × 50 + 128) / 256)
    EXPECT_EQ(half.ScanLine(0)[3], 80);  // 40 − floor((128 × −80 + 128) / 256)
}

TEST(ResampleFiltered, EdgesReflectIntoTheSource)
{
    const auto lists = ResampleContributors(10, 10, ResampleFilters()[rmBSpline]);
    std::vector<int32_t> left, right;
    for (const TContributor& contributor : lists.front())
        left.push_back(contributor.Source);
    for (const TContributor& contributor : lists.back())
        right.push_back(contributor.Source);
    // Indices −1 → 1 (the edge column is not repeated), 10 → 9 (it is).
    EXPECT_EQ(left, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(right, (std::vector<int32_t>{8, 9, 9}));

    // A reduction widens the kernel: −1, −2, … read 1, 2, ….
    const auto reduced = ResampleContributors(40, 10, ResampleFilters()[rmMitchell]);
    ASSERT_GE(reduced.front().size(), 3u);
    EXPECT_EQ(reduced.front()[0].Source, static_cast<int32_t>(reduced.front().size()) / 2);
}

TEST(ResampleFiltered, KernelsMatchTheirFormulas)
{
    const auto& filters = ResampleFilters();
    // Each kernel is checked at its centre and at distance 1, and each must reach 0 exactly at its
    // Support, where contributions stop.
    EXPECT_FLOAT_EQ(filters[rmBSpline].Kernel(0.0f), 2.0f / 3);
    EXPECT_FLOAT_EQ(filters[rmBSpline].Kernel(-1.0f), 1.0f / 6);
    EXPECT_FLOAT_EQ(filters[rmBell].Kernel(0.0f), 0.75f);
    EXPECT_FLOAT_EQ(filters[rmBell].Kernel(1.0f), 0.125f);
    EXPECT_FLOAT_EQ(filters[rmMitchell].Kernel(0.0f), 8.0f / 9);
    EXPECT_NEAR(filters[rmMitchell].Kernel(1.0f), 1.0f / 18, 1e-6f);  // single-precision steps
    for (const TResampleFilter& filter : filters)
        EXPECT_EQ(filter.Kernel(filter.Support), 0.0f) << filter.Name;
}

struct TMethodCase {
    int32_t Width, Height;
};

class ResampleEveryMethod : public ::testing::TestWithParam<int32_t> {};

TEST_P(ResampleEveryMethod, RowOrderDoesNotChangeTheResultAndFlatStaysFlat)
{
    const int32_t method = GetParam();
    const TBitmap bottomUp = PatternBitmap(37, 23, TRowOrder::BottomUp, method);
    const TBitmap topDown = PatternBitmap(37, 23, TRowOrder::TopDown, method);
    const TBitmap flat = FlatBitmap(37, 23, TRowOrder::TopDown, 10, 128, 250);
    // The sizes shrink, keep, enlarge, mix directions and go down to one pixel or one column. The
    // top-down source must match the bottom-up result whatever the destination's row order. A flat
    // colour must stay within 1 of its value.
    for (const TMethodCase size : {TMethodCase{20, 11}, TMethodCase{37, 23}, TMethodCase{80, 51}, TMethodCase{50, 9},
                                   TMethodCase{1, 1}, TMethodCase{1, 30}}) {
        SCOPED_TRACE(std::to_string(size.Width) + " x " + std::to_string(size.Height));
        const TBitmap expected = Resampled(bottomUp, size.Width, size.Height, method, 256);
        EXPECT_TRUE(SamePixels(Resampled(topDown, size.Width, size.Height, method, 256, TRowOrder::TopDown), expected));
        EXPECT_TRUE(
            SamePixels(Resampled(topDown, size.Width, size.Height, method, 256, TRowOrder::BottomUp), expected));
        const TBitmap flatResult = Resampled(flat, size.Width, size.Height, method, 256);
        for (int32_t y = 0; y < size.Height; ++y)
            for (int32_t x = 0; x < size.Width; ++x) {
                const uint8_t* pixel = flatResult.ScanLine(y) + 3 * x;
                ASSERT_NEAR(pixel[0], 10, 1);
                ASSERT_NEAR(pixel[1], 128, 1);
                ASSERT_NEAR(pixel[2], 250, 1);
            }
    }
}

TEST_P(ResampleEveryMethod, ReportsProgressUpToOneAndStopsOnRequest)
{
    const TBitmap source = PatternBitmap(300, 200, TRowOrder::BottomUp);
    std::vector<float> fractions;
    TResampleProgress progress;
    progress.Report = [&](float fraction) { fractions.push_back(fraction); };
    TBitmap destination(120, 90);
    // The fractions must not decrease and must end at exactly 1.0.
    ResampleBitmap(source, destination, GetParam(), 256, progress);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));

    TCancellationFlag cancel;
    progress.Cancel = &cancel;
    // The first report requests cancellation through the flag, and the resampling must then stop
    // by throwing ECancelled rather than return.
    progress.Report = [&](float) { cancel.Request(); };
    EXPECT_THROW(ResampleBitmap(source, destination, GetParam(), 256, progress), ECancelled);
}

std::string MethodTestName(const ::testing::TestParamInfo<int32_t>& info)
{
    // GoogleTest accepts only letters, digits and underscores in parameter names, so spaces and
    // hyphens are removed from the method's display name.
    std::string name(ResampleMethods()[static_cast<size_t>(info.param)].Name);
    std::erase_if(name, [](char letter) { return letter == ' ' || letter == '-'; });
    return name;
}

INSTANTIATE_TEST_SUITE_P(Methods, ResampleEveryMethod, ::testing::Values(rmBSpline, rmBell, rmMitchell, rmBicubicHQVF),
                         MethodTestName);

TEST(ResampleBitmap, EnlargingWithBicubicHQVFUsesMitchell)
{
    const TBitmap source = PatternBitmap(9, 6, TRowOrder::BottomUp);
    // The width grows from 9 to 20 while the height shrinks from 6 to 5. At fidelity 0 the result
    // must still equal Mitchell's exactly.
    EXPECT_TRUE(SamePixels(Resampled(source, 20, 5, rmBicubicHQVF, 0), Resampled(source, 20, 5, rmMitchell, 0)));
}

TEST(ResampleBitmap, EmptyBitmapsAndUnknownMethodsAreRefused)
{
    const TBitmap source = PatternBitmap(4, 4, TRowOrder::BottomUp);
    TBitmap destination(2, 2);
    const TBitmap empty;
    TBitmap emptyDestination;
    // Returns the EResample text, or "no error" when the call returns normally. Any other
    // exception still escapes and fails the test.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const EResample& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { ResampleBitmap(empty, destination, rmBell, 256); }), "Source bitmap is not created");
    EXPECT_EQ(message([&] { ResampleBitmap(source, emptyDestination, rmBell, 256); }), "Result bitmap is not created");
    // The number of a method outside the list is repeated in the message.
    EXPECT_EQ(message([&] { ResampleBitmap(source, destination, 4, 256); }), "Unknown resampling method 4");
}

}  // namespace
}  // namespace lumbrisk
