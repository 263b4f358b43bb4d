#include "bitmap/picture_limits.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(PictureWorkingMemory, PaddedPictureRowsPlusTwoCoefficientBuffersOfWholeBlocks)
{
    constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();
    const struct {
        int64_t Width;
        int64_t Height;
        uint64_t Expected;
    } cases[] = {
        {1, 1, 4 + 768},       // one row of 3 bytes padded to 4; one block
        {8, 8, 24 * 8 + 768},  // rows need no padding; one block
        {9, 1, 28 + 2 * 768},  // 27 bytes padded to 28; two blocks
        {4000, 3000, 12000ull * 3000 + 500ull * 375 * 768},
        {0, 5, 0},
        {-3, 4, 0},
        {std::numeric_limits<int64_t>::max(), 2, kSaturated},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(PictureWorkingMemory(testCase.Width, testCase.Height), testCase.Expected)
            << testCase.Width << " x " << testCase.Height;
}

TEST(PictureWorkingMemory, APictureAboveTheLimitIsRefusedWithTheSizesInMegabytes)
{
    constexpr uint64_t kTwoGigabytes = uint64_t{2} << 30;
    EXPECT_NO_THROW(CheckPictureWorkingMemory(10000, 10000, kTwoGigabytes));  // about 1431 MB
    const uint64_t needed = PictureWorkingMemory(20000, 20000);
    EXPECT_NO_THROW(CheckPictureWorkingMemory(20000, 20000, needed));
    try {
        CheckPictureWorkingMemory(20000, 20000, kTwoGigabytes);
        ADD_FAILURE() << "not refused";
    } catch (const EPictureTooLarge& error) {
        // 1.2e9 bytes of rows plus 4.8e9 of coefficients: 6e9 bytes, 5722.05 MB.
        EXPECT_STREQ(error.what(),
                     "The picture is too large to process (20000 x 20000 pixels needs about 5722 MB; the limit is "
                     "2048 MB)");
    }
    EXPECT_THROW(CheckPictureWorkingMemory(20000, 20000, needed - 1), EPictureTooLarge);
}

}  // namespace
}  // namespace lumbrisk
