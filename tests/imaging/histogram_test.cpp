#include "imaging/histogram.h"

#include <gtest/gtest.h>

#include <numeric>

#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;

TEST(ComputeHistograms, UniformGreyFillsOneBinOfEach)
{
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
        TBitmap grey = FlatBitmap(7, 5, order, 128, 128, 128);
        THistogramSet set = ComputeHistograms(ViewOf(grey));
        for (TLevelHistogram* histogram : {&set.Luma, &set.Red, &set.Green, &set.Blue}) {
            EXPECT_EQ(histogram->Total, 35u);
            EXPECT_EQ(histogram->Bins[128], 35u);
            EXPECT_EQ(std::accumulate(histogram->Bins.begin(), histogram->Bins.end(), 0u), 35u);
            SmoothAndRank(*histogram, 50, 0);
            EXPECT_EQ(histogram->Median, 128);
            EXPECT_EQ(histogram->Low, 128);
            EXPECT_EQ(histogram->High, 128);
        }
    }
}

TEST(ComputeHistograms, ChannelsAndTableLumaCountTheirOwnValues)
{
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
        TBitmap picture(3, 2, TPixelFormat::pf24bit, order);
        const uint8_t rows[2][9] = {{0, 0, 255, 255, 255, 255, 0, 0, 0}, {0, 0, 255, 10, 20, 30, 10, 20, 30}};
        for (int32_t y = 0; y < 2; ++y)
            std::copy(rows[y], rows[y] + 9, picture.ScanLine(y));
        const THistogramSet set = ComputeHistograms(ViewOf(picture));
        EXPECT_EQ(set.Red.Bins[255], 3u);  // two pure reds and white
        EXPECT_EQ(set.Blue.Bins[0], 3u);   // two reds and black
        EXPECT_EQ(set.Green.Bins[20], 2u);
        EXPECT_EQ(set.Luma.Bins[76], 2u);  // table luma of pure red
        EXPECT_EQ(set.Luma.Bins[255], 1u);
        EXPECT_EQ(set.Luma.Bins[0], 1u);
        EXPECT_EQ(set.Luma.Bins[22], 2u);  // 9 + 12 + 1
    }
}

TLevelHistogram WithBins(std::initializer_list<std::pair<int, uint32_t>> bins)
{
    TLevelHistogram histogram;
    for (const auto& [level, count] : bins) {
        histogram.Bins[static_cast<size_t>(level)] = count;
        histogram.Total += count;
    }
    return histogram;
}

TEST(SmoothAndRank, AveragesInPlaceAndRanksByRunningCounts)
{
    // Window 2 at bins 10 = 4 and 11 = 1: bin 9 = (0 + 4) / 2 = 2, bin 10 = round(2.5) = 2
    // (ties to even), bin 11 = round(0.5) = 0; the last bin keeps its count.
    TLevelHistogram histogram = WithBins({{10, 4}, {11, 1}, {255, 5}});
    SmoothAndRank(histogram, 50, 2);
    EXPECT_EQ(histogram.Bins[9], 2u);
    EXPECT_EQ(histogram.Bins[10], 2u);
    EXPECT_EQ(histogram.Bins[11], 0u);
    EXPECT_EQ(histogram.Bins[254], 2u);  // (0 + 5) / 2 = 2.5 -> 2
    EXPECT_EQ(histogram.Bins[255], 5u);

    // Window 3 averages the tail over what is left: bin 254 = round((2 + 4) / 2), bin 255 alone.
    TLevelHistogram tail = WithBins({{254, 2}, {255, 4}});
    SmoothAndRank(tail, 10, 3);
    EXPECT_EQ(tail.Bins[253], 2u);  // round(6 / 3)
    EXPECT_EQ(tail.Bins[254], 3u);
    EXPECT_EQ(tail.Bins[255], 4u);

    // Ranks without smoothing: total 10, median at 5 counted, m = round(0.2 x 10) = 2.
    TLevelHistogram ranks = WithBins({{3, 1}, {40, 3}, {90, 4}, {200, 2}});
    SmoothAndRank(ranks, 20, 1);
    EXPECT_EQ(ranks.Median, 90);
    EXPECT_EQ(ranks.Low, 40);
    EXPECT_EQ(ranks.High, 200);
}

}  // namespace
}  // namespace lumbrisk
