/*
 * Estimates the worst-case working memory of one picture and turns an estimate over the caller's
 * limit into EPictureTooLarge with a readable message. Every intermediate product and sum
 * saturates at the largest uint64_t value. A huge size therefore yields that maximum and fails the
 * check instead of wrapping to a small number that would pass it.
 */
#include "bitmap/picture_limits.h"

#include <limits>
#include <string>

#include "common/rounding.h"

namespace lumbrisk {
namespace {

constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();

uint64_t SaturatingProduct(uint64_t first, uint64_t second)
{
    uint64_t product = 0;
    // The GCC/Clang builtin reports whether the exact product did not fit.
    return __builtin_mul_overflow(first, second, &product) ? kSaturated : product;
}

uint64_t SaturatingSum(uint64_t first, uint64_t second)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(first, second, &sum) ? kSaturated : sum;
}

std::string Megabytes(uint64_t bytes)
{
    // Converts to megabytes of 2^20 bytes in long double before rounding.
    return std::to_string(RoundHalfEven(static_cast<long double>(bytes) / (1u << 20)));
}

}  // namespace

uint64_t PictureWorkingMemory(int64_t width, int64_t height)
{
    // Negative sizes count as 0 instead of turning into huge unsigned values.
    const uint64_t columns = width > 0 ? static_cast<uint64_t>(width) : 0;
    const uint64_t rows = height > 0 ? static_cast<uint64_t>(height) : 0;
    // Bytes per padded 24-bit row: width 5 gives (15 + 3) / 4 × 4 = 16.
    const uint64_t rowBytes = SaturatingProduct(SaturatingSum(SaturatingProduct(columns, 3), 3) / 4, 4);
    const uint64_t picture = SaturatingProduct(rowBytes, rows);
    // Whole 8 × 8 blocks. For 1000 × 1000 this gives 125 × 125 = 15625 blocks × 768 bytes =
    // 12,000,000, plus 3,000,000 for the picture, 15,000,000 in all.
    const uint64_t blocks = SaturatingProduct((columns + 7) / 8, (rows + 7) / 8);
    constexpr uint64_t kCoefficientBytesPerBlock = 2 * 3 * 64 * 2;
    return SaturatingSum(picture, SaturatingProduct(blocks, kCoefficientBytesPerBlock));
}

void CheckPictureWorkingMemory(int64_t width, int64_t height, uint64_t limitBytes)
{
    const uint64_t needed = PictureWorkingMemory(width, height);
    // A need equal to the limit passes; kNoWorkingMemoryLimit lets even a saturated estimate
    // through.
    if (needed <= limitBytes)
        return;
    throw EPictureTooLarge("The picture is too large to process (" + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels needs about " + Megabytes(needed) + " MB; the limit is " +
                           Megabytes(limitBytes) + " MB)");
}

}  // namespace lumbrisk
