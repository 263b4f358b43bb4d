// The per-pixel rules of the five kinds. All results are rounded half to even; weights that
// the rules hold in single precision are floats with extended arithmetic around them, and the
// rules made of whole numbers only (luma gain, noise deviation) are rounded as exact fractions.
#include "imaging/prefilter_kinds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "common/rounding.h"
#include "imaging/pixel_tables.h"
#include "imaging/prefilter_disc_sums.h"
#include "imaging/prefilter_window.h"
#include "common/vector_clones.h"

namespace lumbrisk {

namespace {

// Counts of the levels in the window and a level that follows the rank asked for: the count of
// members below it is kept up to date as members come and go, so a query moves the level only
// as far as the window's rank moved since the last pixel, a few levels in a photograph.
class TRankHistogram {
public:
    void Add(uint8_t level)
    {
        ++Counts_[level];
        ++Total_;
        Below_ += level < Level_ ? 1 : 0;
    }

    // Moves the window on: the levels of the pixels at centre + entering[i] join and those at
    // centre + leaving[i] leave, each level read by levelOf (pixel address → level).
    template <typename LevelFunction>
    void Slide(const uint8_t* centre, std::span<const ptrdiff_t> entering, std::span<const ptrdiff_t> leaving,
               LevelFunction levelOf)
    {
        // Held in locals: the count stores could otherwise alias them.
        const int32_t level = Level_;
        int32_t* counts = Counts_.data();
        int32_t belowChange = 0;
        for (size_t edge = 0; edge < entering.size(); ++edge) {
            const uint8_t joining = levelOf(centre + entering[edge]);
            const uint8_t parting = levelOf(centre + leaving[edge]);
            ++counts[joining];
            --counts[parting];
            belowChange += (joining < level ? 1 : 0) - (parting < level ? 1 : 0);
        }
        Below_ += belowChange;
    }

    // The rank-th largest level (rank ≥ 1): the highest level at which the count from 255
    // downward reaches rank; 0 when it is reached nowhere above.
    int32_t Largest(int32_t rank)
    {
        // The count from 255 down to the level is Total_ − Below_.
        while (Level_ > 0 && Total_ - Below_ < rank)
            Below_ -= Counts_[--Level_];
        while (Level_ < 255 && Total_ - Below_ - Counts_[Level_] >= rank)
            Below_ += Counts_[Level_++];
        return Level_;
    }

    // The lowest level at which the count from 0 upward reaches rank; 256 when none does.
    int32_t Smallest(int32_t rank)
    {
        // The count from 0 up to the level is Below_ + Counts_[Level_].
        while (Level_ < 255 && Below_ + Counts_[Level_] < rank)
            Below_ += Counts_[Level_++];
        while (Level_ > 0 && Below_ >= rank)
            Below_ -= Counts_[--Level_];
        return Below_ + Counts_[Level_] >= rank ? Level_ : 256;
    }

private:
    std::array<int32_t, 256> Counts_{};
    int32_t Total_ = 0;
    int32_t Level_ = 0;
    int32_t Below_ = 0;  // members below Level_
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
        for (int channel = 0; channel < 3; ++channel)
            Histograms[channel].Slide(centre + channel, walk.Entering, walk.Leaving,
                                      [](const uint8_t* level) { return *level; });
    }
    // Per channel, the rank-th largest level.
    std::array<int32_t, 3> Largest(int32_t rank)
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
        Histogram.Slide(centre, walk.Entering, walk.Leaving, [this](const uint8_t* pixel) { return LumaOf(pixel); });
    }
    uint8_t LumaOf(const uint8_t* pixel) const { return Luma_.Luma(pixel[2], pixel[1], pixel[0]); }

    TRankHistogram Histogram;

private:
    const TLumaTables& Luma_ = LumaTables();
};

// The sliding part shared by every kind; the kind adds its rule for one pixel.
template <typename WindowType>
class TWindowKind : public TPrefilterKind {
public:
    void Begin(const uint8_t* centre, const TWindowWalk& walk) override { Window_.Begin(centre, walk); }
    void Advance(const uint8_t* centre, const TWindowWalk& walk) override { Window_.Advance(centre, walk); }

protected:
    // The window slid along the run, each pixel filtered by the kind's rule; KindType is the
    // final kind, so its rule is called directly.
    template <typename KindType>
    void SlideAlong(KindType& kind, const uint8_t* centre, const TWindowWalk& walk, int32_t count, uint8_t* out)
    {
        for (int32_t pixel = 0; pixel < count; ++pixel, centre += 3, out += 3) {
            if (pixel == 0)
                Window_.Begin(centre, walk);
            else
                Window_.Advance(centre, walk);
            kind.Filter(centre, out);
        }
    }

    WindowType Window_;
};

// numerator / denominator rounded half to even, for 0 ≤ numerator < 2^40, 0 < denominator <
// 2^20 and quotients below 2^22. The double quotient is correctly rounded: an exact half is
// representable and stays one, and any other quotient lies at least 1 / (2 denominator) > 2^-21
// from a half, far more than its rounding error (below 2^-30), so rounding it to the nearest
// integer gives the exact fraction's result, without an integer division.
int32_t RoundedQuotient(int64_t numerator, int64_t denominator)
{
    const double quotient = static_cast<double>(numerator) / static_cast<double>(denominator);
    // Adding 2^52 leaves no fraction bits, so the addition rounds half to even.
    return static_cast<int32_t>((quotient + 0x1p52) - 0x1p52);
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

LUMBRISK_CLONES bool BlendTowardMean(const int32_t* __restrict sums, const uint8_t* __restrict own, int32_t length,
                                     float meanWeight, float ownWeight, uint8_t* __restrict out,
                                     uint8_t* __restrict nearHalf)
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

    void FilterRun(const uint8_t* centre, const TWindowWalk&, ptrdiff_t rowStep, int32_t count, uint8_t* out) override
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
        const uint8_t* flags = NearHalf_.data();
        for (const void* flag = std::memchr(flags, 1, length); flag != nullptr;) {
            const auto i = static_cast<size_t>(static_cast<const uint8_t*>(flag) - flags);
            out[i] = Self().Channel(centre[i], RunSums_[i]);
            flag = std::memchr(flags + i + 1, 1, length - i - 1);
        }
    }

private:
    const KindType& Self() const { return static_cast<const KindType&>(*this); }

    TDiscSums Sums_;
    std::vector<int32_t> RunSums_;
    std::vector<uint8_t> NearHalf_;
};

// Kind 1: out = o + (mean − o) × a, the weight a rising from 0 to 0.8 in three straight pieces.
class TUnsharpMasking final : public TMeanKind<TUnsharpMasking> {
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
class TSmoothing final : public TMeanKind<TSmoothing> {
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
    float MeanWeight() const { return static_cast<float>(static_cast<long double>(Reciprocal_) * (1.0L - Weight_)); }
    float OwnWeight() const { return Weight_; }

private:
    float Reciprocal_;
    float Weight_;
};

// Kind 2: every channel scaled by g = 1 + (M / (Y + 1) − 1) × c/100, M being one above the
// window's reference luma (its median at rank percent 50) and Y the pixel's own table luma.
class TLumaEqualizing final : public TWindowKind<TLumaWindow> {
public:
    explicit TLumaEqualizing(const TPrefilterFactors& factors)
        : Rank_(std::max<int32_t>(1, static_cast<int32_t>(RoundHalfEven(static_cast<long double>(factors.WindowSize) *
                                                                        factors.RankPercent / 100)))),
          Strength_(factors.Strength)
    {
    }

    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        const int32_t reference = 1 + Window_.Histogram.Smallest(Rank_);
        // o × g = o × (100 (Y + 1) + (M − Y − 1) c) / (100 (Y + 1)), rounded as an exact fraction.
        const int32_t own = Window_.LumaOf(centre);
        const int64_t denominator = 100 * (own + 1);
        const int64_t gainNumerator = denominator + static_cast<int64_t>(reference - own - 1) * Strength_;
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(
                std::min<int32_t>(255, RoundedQuotient(centre[channel] * gainNumerator, denominator)));
    }

    void FilterRun(const uint8_t* centre, const TWindowWalk& walk, ptrdiff_t, int32_t count, uint8_t* out) override
    {
        SlideAlong(*this, centre, walk, count, out);
    }

private:
    int32_t Rank_;
    int32_t Strength_;
};

// Kind 3: the pixel becomes the per-channel medians L when its summed relative distance to
// them, Σ round(|o − L| × 300 / (o + L)), is within the strength's threshold.
class TNoiseRemoving final : public TWindowKind<TChannelWindow> {
public:
    explicit TNoiseRemoving(const TPrefilterFactors& factors)
        : Rank_(HalfWindowCount(factors.WindowSize)), Threshold_(ThresholdOf(factors.Strength))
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

    void FilterRun(const uint8_t* centre, const TWindowWalk& walk, ptrdiff_t, int32_t count, uint8_t* out) override
    {
        SlideAlong(*this, centre, walk, count, out);
    }

private:
    int32_t Rank_;
    int32_t Threshold_;
};

// Kind 4: each channel blended toward its window median by c/100.
class TRangeEqualizing final : public TWindowKind<TChannelWindow> {
public:
    explicit TRangeEqualizing(const TPrefilterFactors& factors) : Rank_(HalfWindowCount(factors.WindowSize))
    {
        // The weight c/100 in single precision is Mantissa_ / 2^Shift_ exactly (24 bits).
        int exponent = 0;
        const float fraction = std::frexp(static_cast<float>(factors.Strength / 100.0L), &exponent);
        Mantissa_ = static_cast<int64_t>(std::ldexp(fraction, 24));
        Shift_ = 24 - exponent;
    }

    // o + (L − o) × weight, rounded half to even: with a 24-bit weight every step is exact in
    // 64-bit integers, as it is in extended precision.
    void Filter(const uint8_t* centre, uint8_t* out) override
    {
        const std::array<int32_t, 3> levels = Window_.Largest(Rank_);
        const int64_t half = int64_t{1} << (Shift_ - 1);
        for (int channel = 0; channel < 3; ++channel) {
            const int64_t own = centre[channel];
            const int64_t scaled = (own << Shift_) + (levels[channel] - own) * Mantissa_;  // ≥ 0
            const int64_t whole = scaled >> Shift_;
            const int64_t rest = scaled - (whole << Shift_);
            out[channel] = static_cast<uint8_t>(whole + ((rest > half || (rest == half && (whole & 1) != 0)) ? 1 : 0));
        }
    }

    void FilterRun(const uint8_t* centre, const TWindowWalk& walk, ptrdiff_t, int32_t count, uint8_t* out) override
    {
        SlideAlong(*this, centre, walk, count, out);
    }

private:
    int32_t Rank_;
    int64_t Mantissa_ = 0;
    int32_t Shift_ = 24;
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
