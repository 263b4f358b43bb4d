// The numeric rules of the target search, case by case: start point, adjusting steps with
// their bounds, damping and band shift, stop rules, progress shares and target conversions.
#include "engine/target_search.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/jpeg_image.h"
#include "engine/profile.h"

namespace lumbrisk {
namespace {

// The bands stay zero unless given.
TSearchLevels Levels(int32_t luma, int32_t chroma, std::array<int32_t, 5> bands = {})
{
    return TSearchLevels{luma, chroma, bands};
}

TEST(TargetSearchRules, StartPoint)
{
    struct TCase {
        const char* Name;
        bool FullMode;
        TSearchLevels Start;
        TSearchLevels Expected;
    };
    const TCase cases[] = {
        {"equal qualities stay", false, Levels(50, 50), Levels(50, 50)},
        // from = 40 + round(5) = 45, to = 40 + round(6) = 46: both scaled by 46/45.
        {"chroma above luma", false, Levels(40, 60), Levels(41, 61)},
        // from = 60 − 5 = 55, to = 60 − 6 = 54.
        {"chroma below luma", false, Levels(60, 40), Levels(59, 39)},
        // from = 100 − 20 = 80, to = 100 − 24 = 76.
        {"chroma far below luma", false, Levels(100, 20), Levels(95, 19)},
        {"full mode keeps a positive mean", true, Levels(50, 70, {10, 10, 10, 0, 0}),
         Levels(50, 70, {10, 10, 10, 0, 0})},
        // Mean of the first three bands (offset by 50) is 0: everything scales by 0/1.
        {"full mode at the lowest bands", true, Levels(50, 50, {-50, -50, -50, 20, 20}),
         Levels(50, 1, {-50, -50, -50, -50, -50})},
    };
    // InitialLevels only reshapes the starting point. Equal qualities and a full-mode start with a
    // positive band mean pass through unchanged.
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        EXPECT_EQ(InitialLevels(item.Start, item.FullMode), item.Expected);
    }
    // In full mode the first bound pair is −50..50, the range of a band; otherwise both pairs are
    // 1..100.
    EXPECT_EQ(InitialBounds(true), (TSearchBounds{-50, 50, 1, 100}));
    EXPECT_EQ(InitialBounds(false), (TSearchBounds{1, 100, 1, 100}));
}

struct TStepCase {
    const char* Name;
    TSearchState State;
    TSearchLevels Start;
    TSearchLevels Expected;
    int32_t Step, ChromaStep, BandShift, Direction;
    TSearchBounds Bounds;
    bool Extremes;
};

// The state aims at ratio 8. Distance is derived from the given ratio, both steps start equal and
// the bounds start wide open.
TSearchState State(bool fullMode, int32_t iteration, float ratio, float previousRatio, int32_t direction, int32_t step,
                   int32_t bandShift = 0)
{
    TSearchState state;
    state.FullMode = fullMode;
    state.Target = 8;
    state.Iteration = iteration;
    state.Ratio = ratio;
    state.PreviousRatio = previousRatio;
    state.Distance = std::abs(state.Target - ratio);
    state.Direction = direction;
    state.Step = state.ChromaStep = step;
    state.BandShift = bandShift;
    state.Bounds = InitialBounds(fullMode);
    return state;
}

TEST(TargetSearchRules, AdjustingSteps)
{
    // The two initial bound sets, which a case expects when its step leaves the bounds untouched.
    const TSearchBounds open{1, 100, 1, 100};
    const TSearchBounds bands{-50, 50, 1, 100};
    // The first step moves by 4 toward the target. A ratio of 10 above 8 raises the levels from 50
    // to 54, and 6 lowers 50 and 40 to 46 and 36. In full mode luma stays put while chroma and
    // every band move.
    const std::vector<TStepCase> cases = {
        {"first step up by 4", State(false, 1, 10, 0, 0, 0), Levels(50, 50), Levels(54, 54), 4, 4, 0, 1, open, false},
        {"first step down by 4", State(false, 1, 6, 0, 0, 0), Levels(50, 40), Levels(46, 36), -4, -4, 0, -1, open,
         false},
        // Too big after a rise: 54 stays as an excluded upper bound; the step is damped by
        // distance 2 over the ratio's move of 4.
        {"turn after a rise", State(false, 2, 6, 10, 1, 4), Levels(54, 54), Levels(52, 52), -2, -2, 0, -1,
         TSearchBounds{1, 53, 1, 53}, false},
        {"turn after a fall", State(false, 2, 10, 6, -1, -4), Levels(46, 46), Levels(48, 48), 2, 2, 0, 1,
         TSearchBounds{47, 100, 47, 100}, false},
        // Distance 0.1 over a move of 0.4: the step rounds to 0 and the bands move by 3 instead.
        {"band shift when the step vanishes", State(false, 3, 7.9f, 7.5f, -1, -1), Levels(30, 30),
         Levels(30, 30, {-3, -3, -3, -3, -3}), 0, 0, -3, -1, open, false},
        // Step 10 × 2 = 20 takes luma to 105: clamped to 100 (step 15), then damped near the top:
        // 100 − 15 + round(9.75) = 95, step 10. Chroma follows the undamped 20 to 90.
        {"clamp and damping near the top", State(false, 2, 9, 8.5f, 1, 10), Levels(85, 70), Levels(95, 90), 10, 20, 0,
         1, open, false},
        {"full mode first step", State(true, 1, 5, 0, 0, 0), Levels(50, 50), Levels(50, 46, {-4, -4, -4, -4, -4}), -4,
         -4, 0, -1, bands, false},
        // Bands 45 + 8 = 53 clamp to 50: the mean moved 3 less, so the step is 5.
        {"full mode clamp corrects the step", State(true, 2, 12, 10, 1, 4), Levels(50, 90, {45, 45, 45, 0, 0}),
         Levels(50, 98, {50, 50, 50, 8, 8}), 5, 8, 0, 1, bands, false},
        // Step 40 lifts the mean to 50 (> 42): only round(40 × 0.65) = 26 of it is kept.
        {"full mode damping near the top", State(true, 2, 12, 11, 1, 10), Levels(50, 50, {10, 10, 10, 10, 10}),
         Levels(50, 90, {36, 36, 36, 36, 36}), 26, 40, 0, 1, bands, false},
        {"full mode at every limit", State(true, 1, 10, 0, 0, 0), Levels(50, 100, {50, 50, 50, 50, 50}),
         Levels(50, 100, {50, 50, 50, 50, 50}), 0, 0, 0, 1, bands, true},
    };
    // AdjustStep returns the new levels and rewrites the steps, band shift, direction, bounds and
    // extremes flag in the state, so each of these is checked.
    for (const TStepCase& item : cases) {
        SCOPED_TRACE(item.Name);
        TSearchState state = item.State;
        EXPECT_EQ(AdjustStep(state, item.Start), item.Expected);
        EXPECT_EQ(state.Step, item.Step);
        EXPECT_EQ(state.ChromaStep, item.ChromaStep);
        EXPECT_EQ(state.BandShift, item.BandShift);
        EXPECT_EQ(state.Direction, item.Direction);
        EXPECT_EQ(state.Bounds, item.Bounds);
        EXPECT_EQ(state.Extremes, item.Extremes);
    }
}

TEST(TargetSearchRules, RepeatedBandShiftIsDampedLikeTheStep)
{
    // Shift −3 last time, distance 0.2 over a move of 0.1 (factor 2): −6 this time.
    TSearchState state = State(false, 4, 7.8f, 7.7f, -1, 0, -3);
    // The ratio moved from 7.7 to 7.8, a move of 0.1, against a distance of 0.2. The last shift −3
    // is doubled to −6 and added to bands already at −3, giving −9.
    state.Distance = 0.2f;
    const TSearchLevels levels = AdjustStep(state, Levels(1, 1, {-3, -3, -3, -3, -3}));
    EXPECT_EQ(state.BandShift, -6);
    EXPECT_EQ(levels.Bands, (std::array<int32_t, 5>{-9, -9, -9, -9, -9}));
}

TEST(TargetSearchRules, StopRules)
{
    struct TCase {
        const char* Name;
        int32_t Iteration;
        float Ratio;  // target 8, tolerance 0.4 (5 %)
        int32_t Step;
        bool Extremes;
        bool Done;
    };
    // A ratio at or below 8 means the file is too large. A close ratio above 8 ends the search at
    // once, while a close one at or below 8 ends it only from iteration 7 of 10. The last attempt
    // always ends the search, and the limits end it only once the step is 0.
    const TCase cases[] = {
        {"small enough and close", 1, 8.3f, 4, false, true},
        {"small but far", 1, 9.0f, 4, false, false},
        {"close but too big early", 6, 7.7f, 4, false, false},
        {"close but too big with three attempts left", 7, 7.7f, 4, false, true},
        {"exactly on the target counts as too big", 6, 8.0f, 4, false, false},
        {"last attempt", 10, 3.0f, 4, false, true},
        {"stuck at the limits", 3, 3.0f, 0, true, true},
        {"limits but still moving", 3, 3.0f, 1, true, false},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        TSearchState state = State(false, item.Iteration, item.Ratio, 0, 1, item.Step);
        state.Extremes = item.Extremes;
        // Tolerance is 5 % of target 8, that is 0.4.
        EXPECT_EQ(SearchDone(state, 10, 5 * 8 * 0.01L), item.Done);
    }
}

TEST(TargetSearchRules, AnAttemptIsMadeOnlyWhenSomethingMoves)
{
    // The first iteration always makes an attempt. A later one needs something to move, such as a
    // non-zero band shift.
    TSearchState state;
    state.Iteration = 1;
    EXPECT_TRUE(AttemptNeeded(state));
    state.Iteration = 2;
    EXPECT_FALSE(AttemptNeeded(state));
    state.BandShift = 3;
    EXPECT_TRUE(AttemptNeeded(state));
}

TEST(TargetSearchRules, PreviousResultNearness)
{
    // The request has a ratio target of 10 with both qualities at 50.
    TJPEGProfile requested;
    requested.ComprRatio = 10;
    requested.LumQuality = requested.ChromQuality = 50;
    struct TCase {
        const char* Name;
        void (*Change)(TJPEGProfile& requested, TJPEGProfile& previous);
        bool Near;
    };
    const TCase cases[] = {
        {"within every limit", [](TJPEGProfile&, TJPEGProfile&) {}, true},
        {"ratio 20 % off", [](TJPEGProfile&, TJPEGProfile& p) { p.ComprRatio = 12; }, true},
        {"ratio more than 20 % off", [](TJPEGProfile&, TJPEGProfile& p) { p.ComprRatio = 12.5f; }, false},
        {"no previous ratio", [](TJPEGProfile&, TJPEGProfile& p) { p.ComprRatio = 0; }, false},
        {"a size target", [](TJPEGProfile& r, TJPEGProfile&) { r.ComprRatio = 0; }, false},
        {"luma 21 apart", [](TJPEGProfile&, TJPEGProfile& p) { p.LumQuality = 71; }, false},
        {"chroma 21 apart", [](TJPEGProfile&, TJPEGProfile& p) { p.ChromQuality = 29; }, false},
        {"other precision", [](TJPEGProfile&, TJPEGProfile& p) { p.Precision = 1; }, false},
        {"greyscale", [](TJPEGProfile&, TJPEGProfile& p) { p.Grayscale = true; }, false},
        {"full mode, bands within 10 of the mean",
         [](TJPEGProfile& r, TJPEGProfile& p) {
             r.EqualizerFullControl = p.EqualizerFullControl = true;
             r.QualityEqualizerBand = {3, 3, 3, 0, 0};
             p.QualityEqualizerBand = {13, 3, -7, 40, 40};
         },
         true},
        {"full mode, a band 11 away",
         [](TJPEGProfile& r, TJPEGProfile& p) {
             r.EqualizerFullControl = p.EqualizerFullControl = true;
             r.QualityEqualizerBand = {3, 3, 3, 0, 0};
             p.QualityEqualizerBand = {14, 3, 3, 0, 0};
         },
         false},
        // A mean below 1 counts as 1.
        {"full mode, mean raised to 1",
         [](TJPEGProfile& r, TJPEGProfile& p) {
             r.EqualizerFullControl = p.EqualizerFullControl = true;
             r.QualityEqualizerBand = {-30, -30, -30, 0, 0};
             p.QualityEqualizerBand = {-9, -9, -9, 0, 0};
         },
         true},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        TJPEGProfile request = requested;
        // The previous result is 10 % off the ratio and 10 off each quality, so the unchanged case
        // is near. Each case then pushes one value past its limit. In full mode each of the
        // previous first three bands must lie within 10 of the requested first three bands' mean,
        // for example 14 against mean 3.
        TJPEGProfile previous = requested;
        previous.ComprRatio = 11;
        previous.LumQuality = 60;
        previous.ChromQuality = 40;
        item.Change(request, previous);
        EXPECT_EQ(PreviousResultNear(request, previous), item.Near);
    }
}

TEST(TargetSearchRules, ProgressSharesOfTheSearch)
{
    struct TCase {
        int32_t Pass, Attempt, MaxAttempts, Expected;
    };
    // With 10 attempts the first round(6.7) = 7 fill 0..90, the other three 90..100.
    const TCase cases[] = {
        {0, 1, 10, 0}, {50, 1, 10, 6}, {0, 4, 10, 38}, {0, 8, 10, 90}, {0, 9, 10, 93}, {0, 1, 3, 0}, {0, 3, 3, 90},
    };
    // Pass is a percentage within the attempt. Attempt 4 at pass 0 gives 3 × 90 / 7 = 38.6,
    // truncated to 38. Pass 50 of attempt 1 gives 0.5 × 90 / 7 = 6.4, so 6. With 3 attempts the
    // first round(2.0) = 2 share 0..90.
    for (const TCase& item : cases)
        EXPECT_EQ(SearchProgressPercent(item.Pass, item.Attempt, item.MaxAttempts), item.Expected)
            << item.Pass << " " << item.Attempt;
}

TEST(TargetSearchRules, PassPercentagesWithAndWithoutAPrefilterPass)
{
    struct TCase {
        int Completed, Total;
        long Counter, Limit;
        int Share;  // 0, or 85 / 94 with an active base prefilter
        int Expected;
    };
    // Without a share each pass gets 100 / Total. With a share, the first pass fills 0..Share and
    // the rest split what remains, truncated. For example, pass 3 of 3 at half is 94 + 1.5 × 6 / 2
    // = 98.5, so 98, and (2 + 0.99) × 100 / 3 = 99.7 gives 99.
    const TCase cases[] = {
        {0, 3, 50, 100, 0, 16},                                                         // (0.5 + 0) × 100 / 3
        {2, 3, 99, 100, 0, 99},  {0, 3, 50, 100, 94, 47},                               // the filtering pass: 0.5 × 94
        {1, 3, 50, 100, 94, 95},                                                        // 94 + 0.5 × 6 / 2
        {2, 3, 50, 100, 94, 98}, {0, 21, 100, 100, 85, 85}, {20, 21, 50, 100, 85, 99},  // 85 + 19.5 × 15 / 20
    };
    for (const TCase& item : cases)
        EXPECT_EQ(
            TDocumentProgressAdapter::PassPercent(item.Completed, item.Total, item.Counter, item.Limit, item.Share),
            item.Expected)
            << item.Completed << "/" << item.Total << " share " << item.Share;
}

TEST(TargetSearchRules, SizeTargetsBecomeWholeRatios)
{
    // 640 × 480 × 3 / (120 × 1024) = 7.5, rounded to the even 8.
    EXPECT_EQ(RatioOfTargetSize(640 * 480, 120), 8);
    // A zero target size or an empty picture gives ratio 0.
    EXPECT_EQ(RatioOfTargetSize(640 * 480, 0), 0);
    EXPECT_EQ(RatioOfTargetSize(0, 120), 0);
}

// Setting a size stores the ratio it implies, and setting a ratio stores the size it implies, so
// both profile fields describe one target. TargetValue reports the value of the current target
// kind.
TEST(DocumentTarget, SizeAndRatioTargetsFollowEachOther)
{
    TJPEGImage document;
    // 640 × 480 pixels at three bytes each make 921600 bytes, the base of the conversions below.
    document.AssignBitmap(TBitmap(640, 480));
    document.SetTargetSize(120);
    EXPECT_EQ(document.Settings().Profile().ComprRatio, 8.0f);  // the search aims at 921600 / 8 bytes = 112.5 KB
    EXPECT_EQ(document.Settings().Profile().TargetFileSize, 120);
    EXPECT_EQ(document.TargetValue(), 120);

    // From here TargetValue reports the ratio instead of the size.
    document.ChangeSettings()->SetTargetKind(TTargetKind::Ratio);
    document.SetRatio(8);
    EXPECT_EQ(document.Settings().Profile().TargetFileSize, 112);  // 112.5 to even
    document.SetRatio(12.5f);
    // The ratio is reported as a whole number: 12.5 rounds to the even 12.
    EXPECT_EQ(document.TargetValue(), 12);
    // The size already stands at 72 from ratio 12.5, since 921600 / 12.5 / 1024 = 72.
    document.SetRatio(0);
    EXPECT_EQ(document.Settings().Profile().TargetFileSize, 72);  // a zero ratio leaves the size alone
}

TEST(DocumentTarget, EstimatedRatio)
{
    TJPEGImage document;
    EXPECT_EQ(document.EstimateRatio(), 20.0f);  // nothing compressed yet
    struct TCase {
        size_t Bytes;  // of a 100 × 100 result: ratio 30000 / bytes
        float Expected;
    };
    // The computed ratios 23.4 and 63.0 come out as 25 and 60, 3.6 as 4, and 0.75 as 1.
    const TCase cases[] = {{1282, 25}, {476, 60}, {8333, 4}, {40000, 1}};  // 23.4, 63.0, 3.6, 0.75
    for (const TCase& item : cases) {
        auto data = std::make_shared<TJPEGData>();
        data->Width = data->Height = 100;
        data->Bytes.assign(item.Bytes, 0);
        document.ReplaceData(data);
        EXPECT_EQ(document.EstimateRatio(), item.Expected) << item.Bytes;
    }
    // With the target held on a ratio, the estimate comes from the profile's ratio instead: 14.5
    // gives 14.
    document.ChangeSettings()->SetTargetHeld(true);
    document.ChangeSettings()->SetTargetKind(TTargetKind::Ratio);
    document.ChangeSettings()->Profile().ComprRatio = 14.5f;
    EXPECT_EQ(document.EstimateRatio(), 14.0f);
}

}  // namespace
}  // namespace lumbrisk
