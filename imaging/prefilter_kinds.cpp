// The per-pixel rules of the five kinds. All results are rounded half to even; weights that
// the rules hold in single precision are floats with extended arithmetic around them, and the
// rules made of whole numbers only (luma gain, noise deviation) are rounded as exact fractions.
#include "imaging/prefilter_kinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "common/rounding.h"
#include "imaging/pixel_tables.h"
#include "imaging/prefilter_disc_sums.h"
#include "imaging/prefilter_window.h"
#include "imaging/vector_clones.h"

namespace lumbrisk {

namespace {

// Counts of the levels in the window, with a coarse count per 16 levels so that finding a rank
// walks at most 16 + 16 counters.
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

// Channel sums of the window, blue first.
class TSumWindow {
public:
    void Begin(const uint8_t* centre, const TWindowWalk& walk)
    {
        Sums = {};
        for (const ptrdiff_t offset : walk.Members)
            Add(centre + offset, 1);
    }
    void Advance(const uint8_t* centre, const TWindowWalk& walk)
    {
        for (const ptrdiff_t offset : walk.Entering)
            Add(centre + offset, 1);
        for (const ptrdiff_t offset : walk.Leaving)
            Add(centre + offset, -1);
    }

    std::array<int32_t, 3> Sums{};

private:
    void Add(const uint8_t* pixel, int32_t sign)
    {
        Sums[0] += sign * pixel[0];
        Sums[1] += sign * pixel[1];
        Sums[2] += sign * pixel[2];
    }
};

// One level histogram per channel.
class TChannelWindow {
public:
    void Begin(const uint8_t* centre, const TWindowWalk& walk)
    {
        Histograms = {};
        for (const ptrdiff_t offset : walk.Members)
            for (int channel = 0; channel < 3; ++channel)
                Histograms[channel].Add(centre[offset + channel]);
    }
    void Advance(const uint8_t* centre, const TWindowWalk& walk)
    {
        for (size_t edge = 0; edge < walk.Entering.size(); ++edge)
            for (int channel = 0; channel < 3; ++channel) {
                Histograms[channel].Add(centre[walk.Entering[edge] + channel]);
                Histograms[channel].Remove(centre[walk.Leaving[edge] + channel]);
            }
    }
    // Per channel, the rank-th largest level.
    std::array<int32_t, 3> Largest(int32_t rank) const
    {
        return {Histograms[0].Largest(rank), Histograms[1].Largest(rank), Histograms[2].Largest(rank)};
    }

    std::array<TRankHistogram, 3> Histograms;
};

// The histogram of the members' table lumas.
class TLumaWindow {
public:
    void Begin(const uint8_t* centre, const TWindowWalk& walk)
    {
        Histogram = {};
        for (const ptrdiff_t offset : walk.Members)
            Histogram.Add(LumaOf(centre + offset));
    }
    void Advance(const uint8_t* centre, const TWindowWalk& walk)
    {
        for (size_t edge = 0; edge < walk.Entering.size(); ++edge) {
            Histogram.Add(LumaOf(centre + walk.Entering[edge]));
            Histogram.Remove(LumaOf(centre + walk.Leaving[edge]));
        }
    }
    static uint8_t LumaOf(const uint8_t* pixel) { return TableLuma(pixel[2], pixel[1], pixel[0]); }

    TRankHistogram Histogram;
};

// The sliding part shared by every kind; the kind adds its rule for one pixel.
template <typename WindowType>
class TWindowKind : public TPrefilterKind {
public:
    void Begin(const uint8_t* centre, const TWindowWalk& walk) override { Window_.Begin(centre, walk); }
    void Advance(const uint8_t* centre, const TWindowWalk& walk) override { Window_.Advance(centre, walk); }

protected:
    WindowType Window_;
};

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

// RoundHalfEven for the channel results, which lie in [0, 256): adding 2^63 leaves no fraction
// bits in the 64-bit mantissa, so the addition itself rounds to the nearest integer, halves to
// even, as nearbyintl does, without nearbyintl's save and restore of the x87 state (which cost
// most of a filter's time). The operations stay unfused: nothing is compiled with fast-math.
uint8_t RoundedChannel(long double value)
{
    static_assert(std::numeric_limits<long double>::digits == 64, "needs the x87 extended format");
    constexpr long double kShift = 0x1p63L;
    return static_cast<uint8_t>((value + kShift) - kShift);
}

// A run of a kind that blends toward the window mean, out = sum × meanWeight + own × ownWeight
// rounded half to even, computed in single precision over whole rows. Its error stays below
// 2^-14 (each weight and product rounded once, values below 256), far less than the distance
// from a half for all but the channel values flagged here, which the kind recomputes with its
// own rule; the rest round as the exact value does.
constexpr float kTieMargin = 0x1p-12f;

LUMBRISK_ROW_CLONES bool BlendTowardMean(const int32_t* __restrict sums, const uint8_t* __restrict own,
                                         int32_t length, float meanWeight, float ownWeight,
                                         uint8_t* __restrict out, uint8_t* __restrict nearHalf)
{
    uint8_t anyNearHalf = 0;
    for (int32_t i = 0; i < length; ++i) {
        const float value = static_cast<float>(sums[i]) * meanWeight + static_cast<float>(own[i]) * ownWeight;
        // 0 ≤ value < 2^22: adding 2^23 leaves no fraction bits, so the sum rounds half to even.
        const float rounded = (value + 0x1p23f) - 0x1p23f;
        out[i] = static_cast<uint8_t>(static_cast<int32_t>(rounded));
        const auto flagged = static_cast<uint8_t>(std::fabs(value - rounded) > 0.5f - kTieMargin);
        nearHalf[i] = flagged;
        anyNearHalf |= flagged;
    }
    return anyNearHalf != 0;
}

// The sliding window sums for single pixels; for runs, the disc sums and the single-precision
// blend. KindType gives Channel (own level, window sum) → result by its rule, and the two
// weights of that rule written as sum × MeanWeight + own × OwnWeight.
template <typename KindType>
class TMeanKind : public TWindowKind<TSumWindow> {
public:
    explicit TMeanKind(const TPrefilterFactors& factors) : Sums_(DiscWindow(factors.Radius)) {}

    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = Self().Channel(centre[channel], Window_.Sums[channel]);
    }

    void FilterRun(const uint8_t* centre, const TWindowWalk&, ptrdiff_t rowStep, int32_t count,
                   uint8_t* out) override
    {
        const auto length = static_cast<size_t>(3 * count);
        if (RunSums_.size() < length) {
            RunSums_.resize(length);
            NearHalf_.resize(length);
        }
        Sums_.Compute(centre, rowStep, count, RunSums_.data());
        if (!BlendTowardMean(RunSums_.data(), centre, static_cast<int32_t>(length), Self().MeanWeight(),
                             Self().OwnWeight(), out, NearHalf_.data()))
            return;
        for (size_t i = 0; i < length; ++i)
            if (NearHalf_[i] != 0)
                out[i] = Self().Channel(centre[i], RunSums_[i]);
    }

private:
    const KindType& Self() const { return static_cast<const KindType&>(*this); }

    TDiscSums Sums_;
    std::vector<int32_t> RunSums_;
    std::vector<uint8_t> NearHalf_;
};

// Kind 1: out = o + (mean − o) × a, the weight a rising from 0 to 0.8 in three straight pieces.
class TUnsharpMasking : public TMeanKind<TUnsharpMasking> {
public:
    explicit TUnsharpMasking(const TPrefilterFactors& factors)
        : TMeanKind(factors), Reciprocal_(static_cast<float>(1.0L / factors.WindowSize)),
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

    uint8_t Channel(int32_t ownLevel, int32_t sum) const
    {
        const long double own = ownLevel;
        const long double mean = sum * static_cast<long double>(Reciprocal_);
        return RoundedChannel(own + (mean - own) * Weight_);
    }
    // o + (mean − o) a = sum × a/N + o × (1 − a).
    float MeanWeight() const { return static_cast<float>(static_cast<long double>(Reciprocal_) * Weight_); }
    float OwnWeight() const { return static_cast<float>(1.0L - Weight_); }

private:
    float Reciprocal_;
    float Weight_;
};

// Kind 5: out = mean + (o − mean) × b; b falls from 1 to 0 at radius 1, from 0.2 to 0 beyond.
class TSmoothing : public TMeanKind<TSmoothing> {
public:
    explicit TSmoothing(const TPrefilterFactors& factors)
        : TMeanKind(factors), Reciprocal_(static_cast<float>(1.0L / factors.WindowSize)),
          Weight_(factors.Radius == 1 ? static_cast<float>((100.0L - factors.Strength) / 100)
                                      : static_cast<float>((20 - 0.2L * factors.Strength) / 100))
    {
    }

    uint8_t Channel(int32_t own, int32_t sum) const
    {
        const long double mean = sum * static_cast<long double>(Reciprocal_);
        return RoundedChannel(mean + (own - mean) * Weight_);
    }
    // mean + (o − mean) b = sum × (1 − b)/N + o × b.
    float MeanWeight() const
    {
        return static_cast<float>(static_cast<long double>(Reciprocal_) * (1.0L - Weight_));
    }
    float OwnWeight() const { return Weight_; }

private:
    float Reciprocal_;
    float Weight_;
};

// Kind 2: every channel scaled by g = 1 + (M / (Y + 1) − 1) × c/100, M being one above the
// window's reference luma (its median at rank percent 50) and Y the pixel's own table luma.
class TLumaEqualizing : public TWindowKind<TLumaWindow> {
public:
    explicit TLumaEqualizing(const TPrefilterFactors& factors)
        : Rank_(std::max<int32_t>(1, static_cast<int32_t>(
                                         RoundHalfEven(static_cast<long double>(factors.WindowSize) *
                                                       factors.RankPercent / 100)))),
          Strength_(factors.Strength)
    {
    }

    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        const int32_t reference = 1 + Window_.Histogram.Smallest(Rank_);
        // o × g = o × (100 (Y + 1) + (M − Y − 1) c) / (100 (Y + 1)), rounded as an exact fraction.
        const int32_t own = TableLuma(centre[2], centre[1], centre[0]);
        const int64_t denominator = 100 * (own + 1);
        const int64_t gainNumerator = denominator + static_cast<int64_t>(reference - own - 1) * Strength_;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(
                std::min<int32_t>(255, RoundedQuotient(centre[channel] * gainNumerator, denominator)));
    }

private:
    int32_t Rank_;
    int32_t Strength_;
};

// Kind 3: the pixel becomes the per-channel medians L when its summed relative distance to
// them, Σ round(|o − L| × 300 / (o + L)), is within the strength's threshold.
class TNoiseRemoving : public TWindowKind<TChannelWindow> {
public:
    explicit TNoiseRemoving(const TPrefilterFactors& factors)
        : Rank_(HalfWindowCount(factors.WindowSize)),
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

    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        const std::array<int32_t, 3> levels = Window_.Largest(Rank_);
        int32_t deviation = 0;
        for (int channel = 0; channel < 3; ++channel)
            deviation += Deviation(centre[channel], levels[channel]);
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(deviation <= Threshold_ ? levels[channel] : centre[channel]);
    }

private:
    int32_t Rank_;
    int32_t Threshold_;
};

// Kind 4: each channel blended toward its window median by c/100.
class TRangeEqualizing : public TWindowKind<TChannelWindow> {
public:
    explicit TRangeEqualizing(const TPrefilterFactors& factors)
        : Rank_(HalfWindowCount(factors.WindowSize)),
          Weight_(static_cast<float>(factors.Strength / 100.0L))
    {
    }

    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        const std::array<int32_t, 3> levels = Window_.Largest(Rank_);
        for (int channel = 0; channel < 3; ++channel) {
            const long double own = centre[channel];
            out[channel] = RoundedChannel(own + (levels[channel] - own) * Weight_);
        }
    }

private:
    int32_t Rank_;
    float Weight_;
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

void TPrefilterKind::FilterRun(const uint8_t* centre, const TWindowWalk& walk, ptrdiff_t, int32_t count,
                               uint8_t* out)
{
    for (int32_t pixel = 0; pixel < count; ++pixel, centre += 3, out += 3) {
        if (pixel == 0)
            Begin(centre, walk);
        else
            Advance(centre, walk);
        Filter(centre, out);
    }
}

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
