// Big uninitialized arrays: kept while large enough, huge-page aligned from 4 MiB on, movable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/uninitialized_array.h"

namespace lumbrisk {
namespace {

TEST(UninitializedArrayTest, EverySizeIsWritableAndBigOnesStartOnAHugePage)
{
    // The counts are one byte, a small count, one below 4 MiB, exactly 4 MiB and an odd count far
    // above it.
    for (const size_t count : {size_t{1}, size_t{1000}, (size_t{4} << 20) - 1, size_t{4} << 20, size_t{40'000'001}}) {
        TUninitializedArray<uint8_t> array(count);
        ASSERT_NE(array.Data(), nullptr) << count;
        EXPECT_EQ(array.Capacity(), count);
        // Writing every byte would fault if any page of the requested count were missing.
        std::memset(array.Data(), 0x5A, count);  // every byte is there
        EXPECT_EQ(array.Data()[count - 1], 0x5A);
        if (count >= (size_t{4} << 20)) {
            // From 4 MiB on, the start must lie on a 2 MiB boundary.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(array.Data()) % (size_t{2} << 20), 0u) << count;
        }
    }
}

TEST(UninitializedArrayTest, ReserveKeepsALargeEnoughBlockAndItsContents)
{
    // 3,000,000 int16_t elements take 6,000,000 bytes.
    TUninitializedArray<int16_t> array(3'000'000);  // mapped: 6 MB
    int16_t* block = array.Data();
    block[0] = -7;
    block[2'999'999] = 12345;
    // A smaller request keeps the same block, capacity and contents.
    array.Reserve(1'000'000);
    EXPECT_EQ(array.Data(), block);
    EXPECT_EQ(array.Capacity(), 3'000'000u);
    EXPECT_EQ(array.Data()[2'999'999], 12345);

    // A larger request makes the capacity exactly the new count.
    array.Reserve(4'000'000);
    EXPECT_EQ(array.Capacity(), 4'000'000u);
    array.Data()[3'999'999] = 1;

    TUninitializedArray<int16_t> moved(std::move(array));
    // A move leaves the source with no block and zero capacity.
    EXPECT_EQ(array.Data(), nullptr);  // the moved-from array is empty
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_EQ(moved.Capacity(), 4'000'000u);
    moved.Release();
    EXPECT_EQ(moved.Data(), nullptr);
}

}  // namespace
}  // namespace lumbrisk
