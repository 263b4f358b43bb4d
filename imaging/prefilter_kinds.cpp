// The per-pixel rules of the five kinds. All results are rounded half to even; weights that
// the rules hold in single precision are floats with extended arithmetic around them, and the
// rules made of whole numbers only (luma gain, noise deviation) are rounded as exact fractions.
#include "imaging/prefilter_kinds.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "common/rounding.h"
#include "imaging/pixel_tables.h"

namespace lumbrisk {

namespace {

// Channel sums over the window, blue first.
std::array<int32_t, 3> WindowSums(const uint8_t* centre, const ptrdiff_t* offsets, int32_t count)
{
    std::array<int32_t, 3> sums{};
    for (int32_t member = 0; member < count; ++member) {
        const uint8_t* pixel = centre + offsets[member];
        sums[0] += pixel[0];
        sums[1] += pixel[1];
        sums[2] += pixel[2];
    }
    return sums;
}

// Counts of the levels in the window, with a coarse count per 16 levels so that finding a rank
// walks at most 16 + 16 counters. Filled and emptied member by member, which is cheaper than
// clearing 256 counters for every pixel.
class TRankHistogram {
public:
    void Add(uint8_t level) { ++Fine_[level]; ++Coarse_[level >> 4]; }
    void Remove(uint8_t level) { --Fine_[level]; --Coarse_[level >> 4]; }

    // The rank-th largest level (rank ≥ 1): the highest level at which the count from 255
    // downward reaches rank; 0 when it is reached nowhere above.
    int32_t Largest(int32_t rank) const
    {
        int32_t count = 0;
        int32_t group = 15;
        while (group > 0 && count + Coarse_[group] < rank)
            count += Coarse_[group--];
        for (int32_t level = group * 16 + 15; level > 0; --level) {
            count += Fine_[level];
            if (count >= rank)
                return level;
        }
        return 0;
    }

    // The lowest level at which the count from 0 upward reaches rank; 256 when none does.
    int32_t Smallest(int32_t rank) const
    {
        int32_t count = 0;
        int32_t group = 0;
        while (group < 16 && count + Coarse_[group] < rank)
            count += Coarse_[group++];
        for (int32_t level = group * 16; level < 256; ++level) {
            count += Fine_[level];
            if (count >= rank)
                return level;
        }
        return 256;
    }

private:
    std::array<uint16_t, 256> Fine_{};
    std::array<uint16_t, 16> Coarse_{};
};

// Per channel, the rank-th largest level of the window.
std::array<int32_t, 3> ChannelRanks(std::array<TRankHistogram, 3>& histograms, const uint8_t* centre,
                                    const ptrdiff_t* offsets, int32_t count, int32_t rank)
{
    for (int32_t member = 0; member < count; ++member)
        for (int channel = 0; channel < 3; ++channel)
            histograms[channel].Add(centre[offsets[member] + channel]);
    std::array<int32_t, 3> levels{};
    for (int channel = 0; channel < 3; ++channel)
        levels[channel] = histograms[channel].Largest(rank);
    for (int32_t member = 0; member < count; ++member)
        for (int channel = 0; channel < 3; ++channel)
            histograms[channel].Remove(centre[offsets[member] + channel]);
    return levels;
}

// numerator / denominator rounded half to even, for numerator ≥ 0 and denominator > 0: exact
// where a floating-point quotient could land on either side of a tie.
int32_t RoundedQuotient(int64_t numerator, int64_t denominator)
{
    int64_t quotient = numerator / denominator;
    const int64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1))
        ++quotient;
    return static_cast<int32_t>(quotient);
}

uint8_t RoundedChannel(long double value)
{
    return static_cast<uint8_t>(RoundHalfEven(value));
}

// Kind 1: out = o + (mean − o) × a, the weight a rising from 0 to 0.8 in three straight pieces.
class TUnsharpMasking : public TPrefilterKind {
public:
    explicit TUnsharpMasking(const TPrefilterFactors& factors)
        : Count_(factors.WindowSize), Reciprocal_(static_cast<float>(1.0L / factors.WindowSize)),
          Weight_(WeightOf(factors.Strength))
    {
    }

    static float WeightOf(int32_t strength)
    {
        if (strength <= 10)
            return static_cast<float>(0.03L * strength);
        if (strength <= 50)
            return static_cast<float>((30 + 0.5L * (strength - 10)) / 100);
        return static_cast<float>((50 + 0.6L * (strength - 50)) / 100);
    }

    void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) override
    {
        const std::array<int32_t, 3> sums = WindowSums(centre, offsets, Count_);
        for (int channel = 0; channel < 3; ++channel) {
            const long double own = centre[channel];
            const long double mean = sums[channel] * static_cast<long double>(Reciprocal_);
            out[channel] = RoundedChannel(own + (mean - own) * Weight_);
        }
    }

private:
    int32_t Count_;
    float Reciprocal_;
    float Weight_;
};

// Kind 5: out = mean + (o − mean) × b; b falls from 1 to 0 at radius 1, from 0.2 to 0 beyond.
class TSmoothing : public TPrefilterKind {
public:
    explicit TSmoothing(const TPrefilterFactors& factors)
        : Count_(factors.WindowSize), Reciprocal_(static_cast<float>(1.0L / factors.WindowSize)),
          Weight_(factors.Radius == 1 ? static_cast<float>((100.0L - factors.Strength) / 100)
                                      : static_cast<float>((20 - 0.2L * factors.Strength) / 100))
    {
    }

    void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) override
    {
        const std::array<int32_t, 3> sums = WindowSums(centre, offsets, Count_);
        for (int channel = 0; channel < 3; ++channel) {
            const long double mean = sums[channel] * static_cast<long double>(Reciprocal_);
            out[channel] = RoundedChannel(mean + (centre[channel] - mean) * Weight_);
        }
    }

private:
    int32_t Count_;
    float Reciprocal_;
    float Weight_;
};

// Kind 2: every channel scaled by g = 1 + (M / (Y + 1) − 1) × c/100, M being one above the
// window's reference luma (its median at rank percent 50) and Y the pixel's own table luma.
class TLumaEqualizing : public TPrefilterKind {
public:
    explicit TLumaEqualizing(const TPrefilterFactors& factors)
        : Count_(factors.WindowSize),
          Rank_(std::max<int32_t>(1, static_cast<int32_t>(
                                         RoundHalfEven(static_cast<long double>(factors.WindowSize) *
                                                       factors.RankPercent / 100)))),
          Strength_(factors.Strength), Lumas_(static_cast<size_t>(factors.WindowSize))
    {
    }

    void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) override
    {
        for (int32_t member = 0; member < Count_; ++member) {
            const uint8_t* pixel = centre + offsets[member];
            Lumas_[member] = TableLuma(pixel[2], pixel[1], pixel[0]);
            Histogram_.Add(Lumas_[member]);
        }
        const int32_t reference = 1 + Histogram_.Smallest(Rank_);
        for (const uint8_t luma : Lumas_)
            Histogram_.Remove(luma);
        // o × g = o × (100 (Y + 1) + (M − Y − 1) c) / (100 (Y + 1)), rounded as an exact fraction.
        const int32_t own = TableLuma(centre[2], centre[1], centre[0]);
        const int64_t denominator = 100 * (own + 1);
        const int64_t gainNumerator = denominator + static_cast<int64_t>(reference - own - 1) * Strength_;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(
                std::min<int32_t>(255, RoundedQuotient(centre[channel] * gainNumerator, denominator)));
    }

private:
    int32_t Count_;
    int32_t Rank_;
    int32_t Strength_;
    std::vector<uint8_t> Lumas_;  // the members' lumas, to empty the histogram again
    TRankHistogram Histogram_;
};

// Kind 3: the pixel becomes the per-channel medians L when its summed relative distance to
// them, Σ round(|o − L| × 300 / (o + L)), is within the strength's threshold.
class TNoiseRemoving : public TPrefilterKind {
public:
    explicit TNoiseRemoving(const TPrefilterFactors& factors)
        : Count_(factors.WindowSize), Rank_(HalfWindowCount(factors.WindowSize)),
          Threshold_(ThresholdOf(factors.Strength))
    {
    }

    static int32_t ThresholdOf(int32_t strength)
    {
        if (strength <= 50)
            return strength;
        if (strength <= 70)
            return (strength - 50) * 5 + 50;
        return static_cast<int32_t>(RoundHalfEven((strength - 70) * 700.0L / 30)) + 150;
    }

    static int32_t Deviation(int32_t own, int32_t level)
    {
        const int32_t sum = own + level;
        return sum == 0 ? 0 : RoundedQuotient(std::abs(own - level) * 300, sum);
    }

    void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) override
    {
        const std::array<int32_t, 3> levels = ChannelRanks(Histograms_, centre, offsets, Count_, Rank_);
        int32_t deviation = 0;
        for (int channel = 0; channel < 3; ++channel)
            deviation += Deviation(centre[channel], levels[channel]);
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(deviation <= Threshold_ ? levels[channel] : centre[channel]);
    }

private:
    int32_t Count_;
    int32_t Rank_;
    int32_t Threshold_;
    std::array<TRankHistogram, 3> Histograms_;
};

// Kind 4: each channel blended toward its window median by c/100.
class TRangeEqualizing : public TPrefilterKind {
public:
    explicit TRangeEqualizing(const TPrefilterFactors& factors)
        : Count_(factors.WindowSize), Rank_(HalfWindowCount(factors.WindowSize)),
          Weight_(static_cast<float>(factors.Strength / 100.0L))
    {
    }

    void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) override
    {
        const std::array<int32_t, 3> levels = ChannelRanks(Histograms_, centre, offsets, Count_, Rank_);
        for (int channel = 0; channel < 3; ++channel) {
            const long double own = centre[channel];
            out[channel] = RoundedChannel(own + (levels[channel] - own) * Weight_);
        }
    }

private:
    int32_t Count_;
    int32_t Rank_;
    float Weight_;
    std::array<TRankHistogram, 3> Histograms_;
};

template <typename KindType>
std::unique_ptr<TPrefilterKind> Make(const TPrefilterFactors& factors)
{
    return std::make_unique<KindType>(factors);
}

constexpr std::array<TPrefilterKindEntry, 5> kKinds = {{
    {1, 8, "Unsharp Masking", &Make<TUnsharpMasking>},
    {2, 7, "Luma Equalizing", &Make<TLumaEqualizing>},
    {3, 5, "Noise Removing", &Make<TNoiseRemoving>},
    {4, 9, "Range Equalizing", &Make<TRangeEqualizing>},
    {5, 4, "Smoothing", &Make<TSmoothing>},
}};

}  // namespace

std::span<const TPrefilterKindEntry> PrefilterKinds()
{
    return kKinds;
}

const TPrefilterKindEntry* PrefilterKindEntry(int32_t kind)
{
    for (const TPrefilterKindEntry& entry : kKinds)
        if (entry.Kind == kind)
            return &entry;
    return nullptr;
}

const TPrefilterKindEntry* PrefilterCodeEntry(int32_t filterCode)
{
    for (const TPrefilterKindEntry& entry : kKinds)
        if (entry.FilterCode == filterCode)
            return &entry;
    return nullptr;
}

int32_t HalfWindowCount(int32_t windowSize)
{
    return std::max<int32_t>(1, static_cast<int32_t>(RoundHalfEven(windowSize / 2.0L)));
}

}  // namespace lumbrisk
