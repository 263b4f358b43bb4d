// The document's target operations: the size and ratio targets, the ratio kept without one,
// the search's progress share, and the search itself (its step rules are in target_search.*).
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "engine/jpeg_image.h"
#include "engine/target_ratio.h"
#include "engine/target_search.h"

namespace lumbrisk {

namespace {

// The ratio shown before anything was compressed.
constexpr float kRatioWithoutResult = 20;

TSearchLevels LevelsOf(const TJPEGProfile& profile)
{
    TSearchLevels levels;
    levels.Luma = profile.LumQuality;
    levels.Chroma = profile.ChromQuality;
    for (int band = 0; band < 5; ++band)
        levels.Bands[band] = profile.QualityEqualizerBand[band];
    return levels;
}

// `levels` are already within the stored ranges.
void StoreLevels(const TSearchLevels& levels, TJPEGProfile& profile)
{
    profile.LumQuality = static_cast<uint8_t>(levels.Luma);
    profile.ChromQuality = static_cast<uint8_t>(levels.Chroma);
    for (int band = 0; band < 5; ++band)
        profile.QualityEqualizerBand[band] = static_cast<int8_t>(levels.Bands[band]);
}

// Single precision, as the ratio of a result is defined.
float RatioOfResult(const TJPEGData& data)
{
    const auto raw = static_cast<float>(static_cast<int64_t>(data.Width) * data.Height * 3);
    return raw / static_cast<float>(data.Bytes.size());
}

}  // namespace

void TJPEGImage::SetRatio(float ratio)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    Settings_.Profile().ComprRatio = ratio;
    if (ratio > 0 && Settings_.TargetKind() == TTargetKind::Ratio) {
        const long double raw = static_cast<long double>(Width()) * Height() * 3;
        Settings_.Profile().TargetFileSize =
            static_cast<int32_t>(RoundHalfEven(raw / (static_cast<long double>(ratio) * 1024)));
    }
}

void TJPEGImage::SetTargetSize(int32_t kilobytes)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    Settings_.Profile().TargetFileSize = kilobytes;
    if (kilobytes > 0)
        SetRatio(static_cast<float>(RatioOfTargetSize(static_cast<int64_t>(Width()) * Height(), kilobytes)));
}

int32_t TJPEGImage::TargetValue() const
{
    if (Settings_.TargetKind() == TTargetKind::Ratio)
        return static_cast<int32_t>(RoundHalfEven(Settings_.Profile().ComprRatio));
    return Settings_.Profile().TargetFileSize;
}

float TJPEGImage::EstimateRatio() const
{
    if (Settings_.TargetHeld())
        return static_cast<float>(TargetValue());
    if (!HasData())
        return kRatioWithoutResult;
    return DisplayRatio(CompressionRatio(Data_->Width, Data_->Height, static_cast<int64_t>(Data_->Bytes.size())));
}

int32_t TJPEGImage::OverallProgress(int32_t passPercent)
{
    PassPercent_ = passPercent;
    if (!TargetSearchRunning_)
        return passPercent;
    return SearchProgressPercent(passPercent, AttemptNumber_, Settings_.MaxAttempts());
}

void TJPEGImage::TargetSearch()
{
    // A size target means a ratio only for a given picture size: it is derived again here, so a
    // picture resized since the target was set still lands on the size.
    if (Settings_.Profile().ComprRatio == 0 || Settings_.TargetKind() == TTargetKind::FileSize)
        SetTargetSize(Settings_.Profile().TargetFileSize);
    TargetSearchRunning_ = true;
    AttemptNumber_ = 0;
    SearchForwardKept_ = false;
    const TJPEGDataRef before = Data_;
    TJPEGProfile requested;
    GetProfile(requested);
    TJPEGProfile working = requested;

    TSearchState state;
    state.FullMode = Settings_.Profile().EqualizerFullControl;
    state.Target = Settings_.Profile().ComprRatio;
    const long double tolerance = Settings_.MaxDifference() * static_cast<long double>(state.Target) * 0.01L;
    // The last allowed attempt is what ends a search that never gets close.
    const int32_t maxAttempts = Settings_.MaxAttempts();
    // Whatever the search ends with, the next one starts from scratch on a fresh forward pass.
    struct TSearchEnd {
        TJPEGImage& Document;
        ~TSearchEnd()
        {
            Document.TargetSearchRunning_ = false;
            Document.SearchForwardKept_ = false;
            Document.Encoder().Discard();
        }
    } end{*this};

    try {
        while (true) {
            if (state.Iteration == 0) {
                // A repeated search for a nearby target starts where the last one ended.
                const TJPEGProfile& previous = LastRun_.Profile;
                if (PreviousResultNear(requested, previous)) {
                    working.LumQuality = previous.LumQuality;
                    working.ChromQuality = previous.ChromQuality;
                    if (state.FullMode)
                        working.QualityEqualizerBand = previous.QualityEqualizerBand;
                }
                state.Bounds = InitialBounds(state.FullMode);
                StoreLevels(InitialLevels(LevelsOf(working), state.FullMode), working);
            } else {
                StoreLevels(AdjustStep(state, LevelsOf(working)), working);
            }
            ++state.Iteration;

            if (AttemptNeeded(state)) {
                ++AttemptNumber_;
                const TJPEGDataRef previousData = Data_;
                EncodeRun(working);
                if (!HasData() || Data_ == previousData) {
                    // A failed run, or no picture to run on: nothing of the search is kept.
                    Data_ = before;
                    break;
                }
                state.PreviousRatio = state.Ratio;
                state.Ratio = RatioOfResult(*Data_);
                state.Distance = std::fabs(state.Target - state.Ratio);
            }
            if (SearchDone(state, maxAttempts, tolerance))
                break;
        }
    } catch (const ECancelled&) {
        Data_ = before;
        throw;
    } catch (const std::exception& error) {
        LastRun_.Error = error.what();
        Data_ = before;
    }
    LastRun_.Profile = working;
}

}  // namespace lumbrisk
