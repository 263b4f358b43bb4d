/*
 * ComputeHistograms counts each pixel's blue, green and red bytes and its table luma into four
 * histograms in one pass over the rows. SmoothAndRank then reworks one of those histograms in
 * place. Its three rank levels come from running counts taken by the helpers, from level 0 upward
 * or from 255 downward.
 */
#include "imaging/histogram.h"

#include "common/rounding.h"
#include "imaging/pixel_tables.h"

namespace lumbrisk {
namespace {

// The sum is kept in 64 bits, so up to 256 full 32-bit bins cannot overflow. The rounding is half
// to even, so bins 2 and 3 give 2.5 and then 2. Callers always pass a count of at least 1.
uint32_t AverageOf(const std::array<uint32_t, 256>& bins, int32_t first, int32_t count)
{
    uint64_t sum = 0;
    for (int32_t index = first; index < first + count; ++index)
        sum += bins[static_cast<size_t>(index)];
    return static_cast<uint32_t>(RoundHalfEven(static_cast<long double>(sum) / count));
}

// A count of 0 is reached at once and gives level 0.
int32_t LowestReaching(const std::array<uint32_t, 256>& bins, uint64_t count)
{
    uint64_t running = 0;
    for (int32_t level = 0; level < 256; ++level) {
        running += bins[static_cast<size_t>(level)];
        if (running >= count)
            return level;
    }
    return 255;
}

int32_t HighestReaching(const std::array<uint32_t, 256>& bins, uint64_t count)
{
    uint64_t running = 0;
    for (int32_t level = 255; level >= 0; --level) {
        running += bins[static_cast<size_t>(level)];
        if (running >= count)
            return level;
    }
    return 0;
}

}  // namespace

THistogramSet ComputeHistograms(const TBitmapView& source)
{
    THistogramSet set;
    const TLumaTables& luma = LumaTables();
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* pixel = source.Row(y);
        for (int32_t x = 0; x < source.Width; ++x, pixel += 3) {
            // The pixel bytes are stored blue, green, red, so pixel[2] is the red channel.
            ++set.Blue.Bins[pixel[0]];
            ++set.Green.Bins[pixel[1]];
            ++set.Red.Bins[pixel[2]];
            ++set.Luma.Bins[static_cast<size_t>(luma.R32[pixel[2]] + luma.G32[pixel[1]] + luma.B32[pixel[0]])];
        }
    }
    // Width × height is formed in 64 bits before it is narrowed.
    const auto total = static_cast<uint32_t>(static_cast<int64_t>(source.Width) * source.Height);
    for (TLevelHistogram* histogram : {&set.Luma, &set.Red, &set.Green, &set.Blue})
        histogram->Total = total;
    return set;
}

void SmoothAndRank(TLevelHistogram& histogram, int32_t percent, int32_t window)
{
    auto& bins = histogram.Bins;
    window = ClampValue(window, 0, 256);
    percent = ClampValue(percent, 0, 100);
    if (window >= 2) {
        // Each average reads only bins at or above its own index, none of which have been replaced
        // yet. Smoothing in place in increasing order therefore matches smoothing a copy. For a
        // window of 2 the tail loop is skipped; bin 255 would only average itself.
        for (int32_t index = 0; index <= 256 - window; ++index)
            bins[static_cast<size_t>(index)] = AverageOf(bins, index, window);
        if (window >= 3)
            for (int32_t index = 257 - window; index <= 255; ++index)
                bins[static_cast<size_t>(index)] = AverageOf(bins, index, 256 - index);
    }
    // Total / 2 is integer halving, so a Total of 5 gives a target of 2.
    histogram.Median = LowestReaching(bins, histogram.Total / 2);
    // With percent 5 and Total 1000, m = 50.
    const auto rankCount =
        static_cast<uint64_t>(RoundHalfEven(static_cast<long double>(percent) / 100 * histogram.Total));
    // A percent of 0 gives m = 0, so Low is 0 and High is 255.
    histogram.Low = LowestReaching(bins, rankCount);
    histogram.High = HighestReaching(bins, rankCount);
}

}  // namespace lumbrisk
