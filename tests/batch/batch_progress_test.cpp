/*
 * Checks the batch progress arithmetic: how far one file is through its stages, given the time
 * shares of compression and resampling, plus the whole run's percent, the estimated and elapsed
 * seconds, and how the shares follow from average stage times.
 */
#include "batch/batch_progress.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(BatchProgressTest, FileFractionByStage)
{
    // The first share goes to compression and the second to resampling, which comes first. So 40%
    // of resampling is 0.4 × 0.25 = 0.1, and 40% of compression is 0.25 + 0.4 × 0.75 = 0.55.
    const TTimeShares shares{0.75f, 0.25f};
    EXPECT_FLOAT_EQ(FileFraction(TBatchStage::Compressing, 40, shares), 0.55f);
    EXPECT_FLOAT_EQ(FileFraction(TBatchStage::Resampling, 40, shares), 0.1f);
    EXPECT_FLOAT_EQ(FileFraction(TBatchStage::Saving, 0, shares), 1.0f);
    EXPECT_FLOAT_EQ(FileFraction(TBatchStage::Loading, 90, shares), 0.0f);
    EXPECT_FLOAT_EQ(FileFraction(TBatchStage::Decompressing, 90, shares), 0.0f);
}

TEST(BatchProgressTest, OverallPercentRoundsHalvesToEven)
{
    struct TCase {
        int32_t Index, Count;
        float Fraction;
        int32_t Expected;
    };
    // The expectations fit (Index − 1 + Fraction) / Count × 100, with ties going to the even
    // integer: {2, 4, 0.5} gives 1.5 / 4 = 37.5, so 38. A Count of 0 gives 0.
    const TCase cases[] = {
        {1, 1, 0.0f, 0},  {1, 1, 1.0f, 100}, {3, 3, 1.0f, 100},
        {2, 4, 0.5f, 38}, {1, 8, 0.0f, 0},   {2, 8, 0.0f, 12},  // 12.5 goes to 12
        {4, 8, 0.0f, 38},                                       // 37.5 goes to 38
        {1, 0, 1.0f, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(OverallPercent(c.Index, c.Count, c.Fraction), c.Expected) << c.Index << "/" << c.Count;
}

TEST(BatchProgressTest, EstimateWeighsFilesBySize)
{
    EXPECT_EQ(EstimatedSeconds(1000, 0, 30), 0);
    // The figures fit elapsed × total / done: 30 × 1000 / 250 = 120, and nothing done yet gives 0.
    EXPECT_EQ(EstimatedSeconds(1000, 250, 30), 120);
    EXPECT_EQ(EstimatedSeconds(3, 2, 5), 8);  // 7.5 goes to 8
    EXPECT_EQ(ElapsedSeconds(1499), 1);
    EXPECT_EQ(ElapsedSeconds(1501), 2);
    EXPECT_EQ(ElapsedSeconds(90'000'000), 90'000) << "a run past midnight keeps counting";
}

TEST(BatchProgressTest, SharesComeFromAverageTimes)
{
    EXPECT_EQ(SharesFromAverages(0, 200), (TTimeShares{1.0f, 0.0f}));
    EXPECT_EQ(SharesFromAverages(300, 100), (TTimeShares{0.25f, 0.75f}));
    EXPECT_EQ(SharesFromAverages(1, 0), (TTimeShares{0.5f, 0.5f})) << "compression counts at least 1 ms";
    EXPECT_EQ(BatchStageLabel(TBatchStage::Decompressing), "Decompressing");
}

}  // namespace
}  // namespace lumbrisk
