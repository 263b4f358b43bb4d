/*
 * Computes the ratio of raw 24-bit size to compressed size and rounds it for display.
 */
#include "engine/target_ratio.h"

#include <algorithm>

#include "common/rounding.h"

namespace lumbrisk {

long double CompressionRatio(int64_t width, int64_t height, int64_t compressedBytes)
{
    if (compressedBytes <= 0)
        return 0;
    return static_cast<long double>(width) * height * 3 / compressedBytes;
}

float DisplayRatio(long double ratio)
{
    // 57.3 becomes 60, 12.5 becomes 10 (2.5 rounds to even, 2), and 0.4 becomes 1.
    if (ratio > 50)
        return static_cast<float>(RoundHalfEven(ratio * 0.1L) * 10);
    if (ratio > 8)
        return static_cast<float>(RoundHalfEven(ratio * 0.2L) * 5);
    return static_cast<float>(std::max<int64_t>(1, RoundHalfEven(ratio)));
}

}  // namespace lumbrisk
