/*
 * Builds a histogram of each source pixel's table luma, turns it into one gain-table row per luma
 * level, and folds those rows into a luma-by-channel table that ApplyLumaChannelTable runs over
 * every pixel. Negative values take median gains with no blend. Other values take equalizing gains
 * blended with the source. The histogram is always taken from the source before the destination is
 * written, which matters when both are the same memory.
 */
#include "imaging/contrast.h"

#include <random>

#include "common/rounding.h"
#include "imaging/luma_channel_table.h"
#include "imaging/pixel_helpers.h"
#include "imaging/pixel_tables.h"

namespace lumbrisk {

namespace {

// Any fixed seed will do: it only has to be the same on every run.
constexpr uint32_t kEqualizationSeed = 20061;

int64_t PixelCount(const THistogram& histogram)
{
    int64_t total = 0;
    for (int64_t count : histogram)
        total += count;
    return total;
}

int GainRowOf(long double gain)
{
    // Negative gains become 0 before they are narrowed to float and looked up as a row.
    return GainRow(static_cast<float>(gain < 0 ? 0 : gain));
}

// Every channel through the gain row of its pixel's table luma: table[Y][c] = min(255,
// GainTable[gains[Y]][c] >> 8), then blended into the source when a blend is given.
std::unique_ptr<TLumaChannelTable> LumaGainTable(const TGainRows& gains, const TByteBlend* blend)
{
    const TGainTable& table = GainTable();
    return MakeLumaChannelTable([&](int luma, int level) {
        const auto source = static_cast<uint8_t>(level);
        const uint8_t gained = ApplyGainRow(table[static_cast<size_t>(gains[static_cast<size_t>(luma)])], source);
        return blend != nullptr ? (*blend)(source, gained) : gained;
    });
}

}  // namespace

THistogram LumaHistogram(const TBitmapView& source)
{
    THistogram histogram{};
    const TLumaTables& luma = LumaTables();
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        for (int32_t x = 0; x < source.Width; ++x, in += 3)
            ++histogram[luma.Luma(in[2], in[1], in[0])];
    }
    return histogram;
}

TGainRows EqualizingGains(const THistogram& histogram)
{
    TGainRows gains{};
    const int64_t total = PixelCount(histogram);
    // An empty histogram leaves every level at row index 0.
    if (total == 0)
        return gains;
    // Seeded on each call, so every call draws the same sequence of 256 values.
    std::mt19937 generator(kEqualizationSeed);
    long double below = 0;  // C(L)
    for (int level = 0; level < 256; ++level) {
        const long double share = static_cast<long double>(histogram[static_cast<size_t>(level)]) / total;
        // mt19937 yields 32-bit values, so dividing by 2^32 gives [0, 1).
        const long double random = static_cast<long double>(generator()) / 4294967296.0L;  // [0, 1)
        // Level 0 still takes its draw, which keeps later levels' draws in place, but gets no gain
        // here because target / 0 would divide by zero.
        if (level >= 1) {
            // For example, below = 0.5, share = 0.25 and random = 0.5 give 256 × 0.625 = 160; at
            // level 100 that is a gain of 1.6.
            const auto target = ClampValue<int64_t>(RoundHalfEven(256 * (below + random * share)), 0, 255);
            gains[static_cast<size_t>(level)] = GainRow(static_cast<float>(target) / static_cast<float>(level));
        }
        below += share;
    }
    gains[0] = gains[1];
    return gains;
}

TGainRows MedianGains(const THistogram& histogram, int32_t value)
{
    const int64_t half = PixelCount(histogram) / 2;
    int median = 0;
    // M is the first level whose running count reaches half the pixels, and it stops at 255. With
    // 10 pixels, half is 5.
    for (int64_t running = 0; median < 255; ++median) {
        running += histogram[static_cast<size_t>(median)];
        if (running >= half)
            break;
    }
    // The percent truncates toward zero, so -75 gives -37 and k = 0.37.
    const long double strength = static_cast<long double>(value / 2 < 0 ? -(value / 2) : value / 2) / 100;
    TGainRows gains{};
    for (int level = 1; level < 256; ++level) {
        const long double ratio = static_cast<long double>(median) / level;
        long double gain = 1;
        if (level < median)
            gain = 1 + strength * (ratio - 1);
        else if (level > median)
            gain = 1 - strength * (1 - ratio);
        // At low levels M/L grows large: M = 200, L = 1 and k = 0.5 give 100.5, capped to 10.
        gains[static_cast<size_t>(level)] = GainRowOf(gain < 10 ? gain : 10);
    }
    gains[0] = gains[1];
    return gains;
}

void ApplyContrast(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    const THistogram histogram = LumaHistogram(source);
    if (value < 0) {
        ApplyLumaChannelTable(source, destination, *LumaGainTable(MedianGains(histogram, value), nullptr));
        return;
    }
    // The equalized picture blended into the source, both folded into one table.
    const TByteBlend blend(value);
    ApplyLumaChannelTable(source, destination, *LumaGainTable(EqualizingGains(histogram), &blend));
}

}  // namespace lumbrisk
