// The search for a held target (a file size or a compression ratio): its numeric rules as pure
// functions on a small state, so each can be checked by tables, and the loop that runs the
// document's encoder until a result is close enough (TJPEGImage::TargetSearch, in the .cpp).
//
// The search moves the luma and chroma qualities (Adjustment mode) or the five equalizer bands
// and the chroma quality (Full mode). Ratios are in single precision as the document reports
// them; steps are whole numbers, halves rounded to even.
#pragma once

#include <array>
#include <cstdint>

namespace lumbrisk {

struct TJPEGProfile;

// The values the search moves, in wider integers than the profile so that steps can overshoot
// before they are clamped.
struct TSearchLevels {
    int32_t Luma = 0;                // 1..100
    int32_t Chroma = 0;              // 1..100
    std::array<int32_t, 5> Bands{};  // −50..50
    friend bool operator==(const TSearchLevels&, const TSearchLevels&) = default;
};

// Bounds of the primary variable (luma quality, or the bands in Full mode) and of the chroma
// quality. In Adjustment mode a change of direction turns the last value into an excluded bound.
struct TSearchBounds {
    int32_t PrimaryLow = 1;
    int32_t PrimaryHigh = 100;
    int32_t ChromaLow = 1;
    int32_t ChromaHigh = 100;
    friend bool operator==(const TSearchBounds&, const TSearchBounds&) = default;
};

struct TSearchState {
    bool FullMode = false;                           // the equalizer is the sole control
    float Target = 0;                                // T, the ratio aimed at
    int32_t Step = 0, PreviousStep = 0;              // s: on the luma quality, or on all bands in Full mode
    int32_t ChromaStep = 0, PreviousChromaStep = 0;  // c
    int32_t BandShift = 0, PreviousBandShift = 0;    // h, Adjustment mode only
    int32_t Direction = 0, PreviousDirection = 0;    // +1 quality may rise, −1 it must fall
    float Ratio = 0, PreviousRatio = 0;              // R and R' of the last two attempts
    float Distance = 0;                              // |T − R|
    int32_t Iteration = 0;                           // i, steps taken so far
    bool Extremes = false;                           // the variables sat at their limits before the step
    TSearchBounds Bounds;
};

TSearchBounds InitialBounds(bool fullMode);

// Whether the last search's result may be the start of this one: its ratio (nonzero) within
// 20 % of the new target's, qualities within 20, the same greyscale, equalizer mode and
// precision, and in Full mode its first three bands within 10 of the new average. A size
// target has ratio 0 in `requested`, so it never is.
bool PreviousResultNear(const TJPEGProfile& requested, const TJPEGProfile& previousResult);

// The start point: in Full mode the bands and chroma scaled so the mean of the first three bands
// (offset by 50) stays, which only changes anything when that mean is below 1; in Adjustment
// mode both qualities scaled by how far chroma sits from luma. Clamped to the stored ranges.
TSearchLevels InitialLevels(const TSearchLevels& levels, bool fullMode);

// One adjusting step after an attempt (state.Iteration ≥ 1, Ratio and Distance of that attempt
// filled in): direction, step sizes damped by how far the last step moved the ratio, bounds,
// band shift, and the new levels, clamped to the stored ranges.
TSearchLevels AdjustStep(TSearchState& state, const TSearchLevels& levels);

// Whether the step just taken (Iteration already counted) changes anything worth encoding.
bool AttemptNeeded(const TSearchState& state);

// Whether the search ends after the attempt of `state.Iteration`: the last allowed attempt;
// nothing moves while every variable is at its limit; a result within the tolerance and
// smaller than the target; or within the tolerance but larger, when at most three attempts are
// left. `tolerance` is in ratio units.
bool SearchDone(const TSearchState& state, int32_t maxAttempts, long double tolerance);

// The percentage shown for pass percentage `passPercent` of encoder run `attempt` of a search
// allowed `maxAttempts` runs: the first two thirds of the runs fill 0..90, the rest 90..100.
int32_t SearchProgressPercent(int32_t passPercent, int32_t attempt, int32_t maxAttempts);

// The compression ratio of the size target `kilobytes` for a picture of `pixels`, a whole
// number (halves to even); 0 when either is not positive.
int64_t RatioOfTargetSize(int64_t pixels, int32_t kilobytes);

}  // namespace lumbrisk
