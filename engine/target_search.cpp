/*
 * Supplies the step rules of a target search. InitialBounds and InitialLevels set the start. After
 * each attempt, with its Ratio and Distance filled in, AdjustStep turns how far the last step
 * moved the ratio into a damping factor. It then moves the levels through AdjustFull or
 * AdjustQualities. AttemptNeeded and SearchDone decide whether to encode again and whether to
 * stop. Each step writes its sizes into the shared TSearchState, where the next call reads them as
 * the previous ones.
 */
#include "engine/target_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/rounding.h"
#include "engine/profile.h"

namespace lumbrisk {

namespace {

constexpr int32_t kBandLimit = 50;
// A step on a variable already close to its end is damped to this share, so the search does
// not bounce off the limit.
constexpr long double kNearLimitDamping = 0.65L;
// The most a step may grow against the previous one.
constexpr long double kMaxStepFactor = 5.0L;

int32_t Round(long double value)
{
    return static_cast<int32_t>(RoundHalfEven(value));
}

// Mean of the first three bands, offset by `offset`, rounded.
int32_t MeanOfLowBands(const std::array<int32_t, 5>& bands, int32_t offset)
{
    // Bands 10, 20 and 31 with offset 0 give 61 / 3, which rounds to 20; an offset of 50 moves the
    // bands into 0..100 before averaging.
    return Round(static_cast<long double>(bands[0] + bands[1] + bands[2] + 3 * offset) / 3);
}

bool AtBandLimits(const std::array<int32_t, 5>& bands)
{
    // Only the first three bands are checked, and each must sit at −50 or 50, in any combination.
    return std::all_of(bands.begin(), bands.begin() + 3,
                       [](int32_t band) { return band == -kBandLimit || band == kBandLimit; });
}

TSearchLevels ClampedToStore(TSearchLevels levels)
{
    levels.Luma = ClampValue(levels.Luma, 1, 100);
    levels.Chroma = ClampValue(levels.Chroma, 1, 100);
    for (int32_t& band : levels.Bands)
        band = ClampValue(band, -kBandLimit, kBandLimit);
    return levels;
}

// Clamps `value` to low..high and adds what the clamp took to `step`, so the step says how far
// the value really moved.
void ClampMoving(int32_t& value, int32_t& step, int32_t low, int32_t high)
{
    const int32_t clamped = ClampValue(value, low, high);
    // Value 105, step 10 and high 100 give value 100 and step 5.
    step += clamped - value;
    value = clamped;
}

// A large step on a value close to its end keeps only 65 % of its size.
void DampNearLimit(int32_t& value, int32_t& step)
{
    // The step is undone and redone at 65 %: value 5 after a step of −10 keeps −6.5, which rounds
    // to even as −6, and ends at 9.
    if ((value < 12 && step < -8) || (value > 92 && step > 8)) {
        const int32_t damped = Round(step * kNearLimitDamping);
        value = value - step + damped;
        step = damped;
    }
}

int32_t DampedStep(int32_t previous, long double factor, int32_t direction)
{
    // Previous step 4 with factor 0.5 gives 2; the sign comes from the current direction, not from
    // the previous step.
    return Round(std::fabs(previous * factor)) * direction;
}

void AdjustFull(TSearchState& state, TSearchLevels& levels, long double factor)
{
    if (state.Iteration == 1) {
        state.Step = state.ChromaStep = 4 * state.Direction;
    } else {
        state.Step = DampedStep(state.PreviousStep, factor, state.Direction);
        state.ChromaStep = DampedStep(state.PreviousChromaStep, factor, state.Direction);
    }
    // Taken from the levels of the attempt just made, before this step moves them.
    state.Extremes = AtBandLimits(levels.Bands) && (levels.Chroma == 1 || levels.Chroma == 100);

    for (int32_t& band : levels.Bands)
        band += state.Step;
    levels.Chroma += state.ChromaStep;

    // The bands move together; what the clamp takes off their mean is taken off the step too.
    const int32_t before = MeanOfLowBands(levels.Bands, 0);
    for (int32_t& band : levels.Bands)
        band = ClampValue(band, state.Bounds.PrimaryLow, state.Bounds.PrimaryHigh);
    const int32_t after = MeanOfLowBands(levels.Bands, 0);
    state.Step += after - before;
    // The thresholds −38 and 42 are DampNearLimit's 12 and 92 shifted by the bands' offset of 50.
    // The damping takes the cut off all five bands, not only the three in the mean.
    if ((after < -38 && state.Step < -8) || (after > 42 && state.Step > 8)) {
        const int32_t damped = Round(state.Step * kNearLimitDamping);
        for (int32_t& band : levels.Bands)
            band -= state.Step - damped;
        state.Step = damped;
    }

    ClampMoving(levels.Chroma, state.ChromaStep, state.Bounds.ChromaLow, state.Bounds.ChromaHigh);
    DampNearLimit(levels.Chroma, state.ChromaStep);
}

void AdjustQualities(TSearchState& state, TSearchLevels& levels, long double factor)
{
    if (state.Iteration == 1) {
        state.Step = state.ChromaStep = 4 * state.Direction;
    } else {
        // Only a reversal after a step that really moved narrows the bounds. Levels still hold the
        // attempt just made, so that value is the one excluded.
        if (state.Direction != state.PreviousDirection && state.PreviousStep != 0) {
            // The value just tried lies on the wrong side: it becomes an excluded bound.
            if (state.PreviousDirection < 0) {
                state.Bounds.PrimaryLow = levels.Luma + 1;
                state.Bounds.ChromaLow = levels.Chroma + 1;
            } else {
                state.Bounds.PrimaryHigh = levels.Luma - 1;
                state.Bounds.ChromaHigh = levels.Chroma - 1;
            }
        }
        state.Step = DampedStep(state.PreviousStep, factor, state.Direction);
        if (state.Step == 0) {
            // The qualities cannot move by less than one: the equalizer takes over, by three first.
            state.BandShift = state.PreviousBandShift == 0
                                  ? 3 * state.Direction
                                  : DampedStep(state.PreviousBandShift, factor, state.Direction);
        }
        // In this mode, after the first iteration, chroma moves by exactly the luma step.
        state.ChromaStep = state.Step;
    }
    levels.Luma += state.Step;
    levels.Chroma += state.ChromaStep;
    if (state.BandShift != 0) {
        state.Extremes = AtBandLimits(levels.Bands);
        for (int32_t& band : levels.Bands)
            band += state.BandShift;
    }
    ClampMoving(levels.Luma, state.Step, state.Bounds.PrimaryLow, state.Bounds.PrimaryHigh);
    ClampMoving(levels.Chroma, state.ChromaStep, state.Bounds.ChromaLow, state.Bounds.ChromaHigh);
    DampNearLimit(levels.Luma, state.Step);
    DampNearLimit(levels.Chroma, state.ChromaStep);
}

}  // namespace

TSearchBounds InitialBounds(bool fullMode)
{
    if (fullMode)
        return TSearchBounds{-kBandLimit, kBandLimit, 1, 100};
    return TSearchBounds{1, 100, 1, 100};
}

bool PreviousResultNear(const TJPEGProfile& requested, const TJPEGProfile& previousResult)
{
    const long double previousRatio = previousResult.ComprRatio;
    const long double requestedRatio = requested.ComprRatio;
    // A target of 10 accepts a previous ratio from 8 to 12; a previous ratio of 0 is never near.
    if (previousRatio == 0 || std::fabs(previousRatio - requestedRatio) > 0.2L * requestedRatio)
        return false;
    if (std::abs(requested.LumQuality - previousResult.LumQuality) > 20 ||
        std::abs(requested.ChromQuality - previousResult.ChromQuality) > 20)
        return false;
    if (requested.Grayscale != previousResult.Grayscale ||
        requested.EqualizerFullControl != previousResult.EqualizerFullControl ||
        requested.Precision != previousResult.Precision)
        return false;
    if (requested.EqualizerFullControl) {
        const auto& bands = requested.QualityEqualizerBand;
        // The mean is at least 1, so negative band means are compared as 1.
        const int32_t mean = std::max(1, Round(static_cast<long double>(bands[0] + bands[1] + bands[2]) / 3));
        for (int band = 0; band < 3; ++band)
            if (std::abs(previousResult.QualityEqualizerBand[band] - mean) > 10)
                return false;
    }
    return true;
}

TSearchLevels InitialLevels(const TSearchLevels& start, bool fullMode)
{
    TSearchLevels levels = start;
    if (fullMode) {
        // to is the mean of the first three bands moved into 0..100; from equals it unless it is
        // below 1, so the scale to / from is 1 in every other case.
        const int32_t to = MeanOfLowBands(levels.Bands, kBandLimit);
        const int32_t from = std::max(to, 1);
        for (int32_t& band : levels.Bands)
            band = Round(static_cast<long double>(band + kBandLimit) * to / from) - kBandLimit;
        levels.Chroma = Round(static_cast<long double>(levels.Chroma) * to / from);
    } else {
        // Luma 50 and chroma 70 give spread 20, from 55 and to 56, so luma becomes round(50.91) =
        // 51 and chroma becomes round(71.27) = 71.
        const int32_t spread = levels.Chroma - levels.Luma;
        const int32_t from = std::max(levels.Luma + Round(spread * 0.25L), 1);
        const int32_t to = levels.Luma + Round(spread * 0.3L);
        levels.Luma = Round(static_cast<long double>(levels.Luma) * to / from);
        levels.Chroma = Round(static_cast<long double>(levels.Chroma) * to / from);
    }
    return ClampedToStore(levels);
}

TSearchLevels AdjustStep(TSearchState& state, const TSearchLevels& start)
{
    TSearchLevels levels = start;
    state.PreviousDirection = state.Direction;
    state.Direction = state.Ratio >= state.Target ? 1 : -1;  // at or below the size: quality may rise
    // No change of direction can show on the first step.
    if (state.Iteration == 1)
        state.PreviousDirection = state.Direction;
    state.PreviousStep = state.Step;
    state.PreviousChromaStep = state.ChromaStep;
    state.PreviousBandShift = state.BandShift;
    long double factor = 0;
    if (state.Iteration > 1) {
        // How much of the remaining distance the last step's change of ratio covers.
        if (state.Ratio == state.PreviousRatio)
            state.PreviousRatio -= 0.01f;
        const long double moved = std::fabs(static_cast<long double>(state.Ratio) - state.PreviousRatio);
        // A step that moved the ratio from 8 to 10, with 1 still to go, gives factor 0.5 and
        // halves the next step. Factor stays 0 on the first step, where both adjusters use a fixed
        // step of 4.
        factor = std::min(state.Distance / moved, kMaxStepFactor);
    }
    if (state.FullMode)
        AdjustFull(state, levels, factor);
    else
        AdjustQualities(state, levels, factor);
    return ClampedToStore(levels);
}

bool AttemptNeeded(const TSearchState& state)
{
    return state.Step != 0 || state.ChromaStep != 0 || state.BandShift != 0 || state.Iteration <= 1;
}

bool SearchDone(const TSearchState& state, int32_t maxAttempts, long double tolerance)
{
    const bool close = state.Distance < tolerance;
    // With 10 attempts allowed, a result within tolerance but with a ratio at or below the target
    // (a larger file) is accepted from the seventh attempt on.
    return state.Iteration == maxAttempts || (state.Step == 0 && state.ChromaStep == 0 && state.Extremes) ||
           (state.Ratio > state.Target && close) ||
           (state.Ratio <= state.Target && close && state.Iteration > maxAttempts - 4);
}

int32_t SearchProgressPercent(int32_t passPercent, int32_t attempt, int32_t maxAttempts)
{
    // With 12 attempts the first part is round(8.04) = 8. Attempt 3 at 50 % shows (2/8 + 0.5/8) ×
    // 90 = 28.1, truncated to 28. Attempt 10 at 0 % shows 90 + 1/4 × 10, truncated to 92.
    const int32_t firstPart = Round(maxAttempts * 0.67L);
    const long double pass = passPercent * 0.01L;
    if (attempt <= firstPart && firstPart > 0)
        return static_cast<int32_t>((static_cast<long double>(attempt - 1) / firstPart + pass / firstPart) * 90);
    const int32_t rest = maxAttempts - firstPart;
    if (rest <= 0)
        return 100;
    return 90 + static_cast<int32_t>((static_cast<long double>(attempt - firstPart - 1) / rest + pass / rest) * 10);
}

int64_t RatioOfTargetSize(int64_t pixels, int32_t kilobytes)
{
    if (pixels <= 0 || kilobytes <= 0)
        return 0;
    // 1,000,000 pixels at 300 KB give 3,000,000 / 307,200 = 9.77, which rounds to 10.
    return RoundHalfEven(static_cast<long double>(pixels) * 3 / (static_cast<long double>(kilobytes) * 1024));
}

}  // namespace lumbrisk
