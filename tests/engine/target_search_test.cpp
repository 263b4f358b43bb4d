// The document's search for a held target: where it lands, how many runs it makes, what it
// keeps when a run fails or is cancelled, and that re-quantizing one forward pass gives, run by
// run, the files that fresh runs with the same levels give.
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"
#include "engine/target_search.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

// What each encoder run of a compression left: its levels and its file.
struct TAttempt {
    TJPEGProfile Profile;
    std::vector<uint8_t> Bytes;
};

class TAttemptRecorder final : public TDocumentProgressObserver {
public:
    std::vector<TAttempt> Attempts;
    std::vector<int> Percents;  // every percentage reported, in order
    std::function<void(TJPEGImage&, int attempt)> OnStart;

    void OnDocumentProgress(TJPEGImage& document, TProgressStage stage, int percent) override
    {
        Percents.push_back(percent);
        if (stage == TProgressStage::Starting && OnStart)
            OnStart(document, static_cast<int>(Attempts.size()) + 1);
        if (stage == TProgressStage::Ending && document.HasData())
            Attempts.push_back({document.LastRun().Profile, document.Data()->Bytes});
    }
};

void HoldSize(TJPEGImage& document, int32_t kilobytes)
{
    document.ChangeSettings()->SetTargetHeld(true);
    document.ChangeSettings()->SetTargetKind(TTargetKind::FileSize);
    document.SetTargetSize(kilobytes);
}

// Whether the search may stop after `attempt` with `ratio`: close enough and small enough, close
// enough with at most three attempts left, or out of attempts.
bool Acceptable(float ratio, float target, int attempt, int maxAttempts, int maxDifference)
{
    const long double tolerance = maxDifference * static_cast<long double>(target) * 0.01L;
    const bool close = std::fabs(target - ratio) < tolerance;
    return (close && ratio > target) || (close && attempt > maxAttempts - 4) || attempt == maxAttempts;
}

TEST(TargetSearch, SizeTargetLandsWhereTheAcceptanceRuleSays)
{
    TBitmap picture = MakePhoto(640, 480);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    HoldSize(document, 120);
    ASSERT_EQ(document.Settings().Profile().ComprRatio, 8.0f);
    TAttemptRecorder recorder;
    document.SetProgressObserver(&recorder);
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;

    ASSERT_FALSE(recorder.Attempts.empty());
    ASSERT_LE(recorder.Attempts.size(), 10u);
    EXPECT_EQ(document.AttemptNumber(), static_cast<int>(recorder.Attempts.size()));
    // Every attempt before the last was not acceptable; the last one is.
    for (size_t attempt = 0; attempt < recorder.Attempts.size(); ++attempt) {
        const float ratio = 640.0f * 480 * 3 / static_cast<float>(recorder.Attempts[attempt].Bytes.size());
        const bool last = attempt + 1 == recorder.Attempts.size();
        EXPECT_EQ(Acceptable(ratio, 8, static_cast<int>(attempt) + 1, 10, 5), last) << attempt;
    }
    // The file kept is the last run's, its levels the result profile's.
    EXPECT_EQ(document.Data()->Bytes, recorder.Attempts.back().Bytes);
    EXPECT_EQ(document.LastRun().Profile.LumQuality, recorder.Attempts.back().Profile.LumQuality);
    EXPECT_FALSE(document.TargetSearchRunning());
    // The search reports shares of the whole bar; the pass itself ended at 100.
    for (const int percent : recorder.Percents)
        EXPECT_LE(percent, 100);
    // The last attempt ended at its share of the bar, not at 100.
    EXPECT_EQ(recorder.Percents.back(), SearchProgressPercent(100, document.AttemptNumber(), 10));
    EXPECT_EQ(document.PassPercent(), 100);
}

TEST(TargetSearch, StopsAfterTheAllowedNumberOfRuns)
{
    // A ratio no setting reaches: the search runs out of attempts (a limit below one counts as one).
    TBitmap picture = MakePhoto(64, 48);
    for (const int32_t maxAttempts : {3, 5, 0}) {
        TJPEGImage document;
        document.SetPictureToCompress(&picture);
        document.ChangeSettings()->SetMaxAttempts(maxAttempts);
        document.ChangeSettings()->SetTargetHeld(true);
        document.ChangeSettings()->SetTargetKind(TTargetKind::Ratio);
        document.SetRatio(5000);
        TAttemptRecorder recorder;
        document.SetProgressObserver(&recorder);
        document.Compress();
        EXPECT_TRUE(document.HasData());
        EXPECT_EQ(static_cast<int32_t>(recorder.Attempts.size()), std::max(maxAttempts, 1));
    }
}

TEST(TargetSearch, OriginalAndLosslessModesCompressOnceWithTheGivenLevels)
{
    TBitmap picture = MakePhoto(64, 48);
    TJPEGImage source;
    source.SetPictureToCompress(&picture);
    source.Compress();
    const std::vector<uint8_t> sourceBytes = source.Data()->Bytes;
    for (const uint8_t mode : {cmOriginal, cmLossless}) {
        TJPEGImage document;
        document.LoadFromBytes(sourceBytes);
        document.GetBitmap();
        document.ChangeSettings()->Profile().CompressionMode = mode;
        HoldSize(document, 1);
        TAttemptRecorder recorder;
        document.SetProgressObserver(&recorder);
        document.Compress();
        EXPECT_TRUE(document.HasData()) << document.LastRun().Error;
        EXPECT_EQ(recorder.Attempts.size(), 1u) << int(mode);
    }
}

TEST(TargetSearch, FailureOrCancellationKeepsTheDataFromBeforeTheSearch)
{
    TBitmap picture = MakePhoto(320, 240);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        TJPEGImage document;
        document.SetPictureToCompress(&picture);
        document.Compress();  // an earlier result, without a target
        const TJPEGDataRef before = document.Data();
        HoldSize(document, 30);
        TCancellationFlag cancellation;
        document.SetCancellation(&cancellation);
        TAttemptRecorder recorder;
        recorder.OnStart = [&](TJPEGImage&, int attempt) {
            if (attempt < 2)
                return;
            if (cancel)
                cancellation.Request();
            else
                throw std::runtime_error("No space left on device");
        };
        document.SetProgressObserver(&recorder);
        if (cancel)
            EXPECT_THROW(document.Compress(), ECancelled);
        else
            document.Compress();
        EXPECT_EQ(recorder.Attempts.size(), 1u);
        EXPECT_EQ(document.Data(), before);
        EXPECT_FALSE(document.TargetSearchRunning());
        if (!cancel) {
            EXPECT_EQ(document.LastRun().Error, "No space left on device");
        }
    }
}

struct TSearchCase {
    const char* Name;
    std::function<void(TJPEGImage&)> SetUp;
};

TSelectionUnit CentreEllipse()
{
    TSelectionUnit unit;
    unit.Kind = skEllipse;
    unit.Begin = {250000, 200000};
    unit.End = {700000, 800000};
    unit.Finished = true;
    return unit;
}

TEST(TargetSearch, EachAttemptIsTheFileAFreshRunWithItsLevelsWrites)
{
    const std::vector<TSearchCase> cases = {
        {"adjustment mode", [](TJPEGImage&) {}},
        {"full equalizer control", [](TJPEGImage& d) { d.ChangeSettings()->Profile().EqualizerFullControl = true; }},
        {"selective compression",
         [](TJPEGImage& d) {
             d.ChangeSettings()->Profile().SelectiveCompression = true;
             d.ChangeSettings()->Profile().SelLumQuality = 85;
             d.ChangeSettings()->Profile().SelChromQuality = 85;
             d.ChangeSettings()->Profile().SelThreshold = 40;
             d.SelectionUnits().push_back(CentreEllipse());
         }},
        {"prefilters in both areas",
         [](TJPEGImage& d) {
             d.ChangeSettings()->Profile().ActiveFilter = 4;
             d.ChangeSettings()->Profile().FilterRadius = 2;
             d.ChangeSettings()->Profile().SelectiveCompression = true;
             d.ChangeSettings()->Profile().SelActiveFilter = 1;
             d.ChangeSettings()->Profile().SelFilterRadius = 3;
             d.SelectionUnits().push_back(CentreEllipse());
         }},
        {"progressive greyscale",
         [](TJPEGImage& d) {
             d.ChangeSettings()->Profile().ProgressiveEncoding = true;
             d.ChangeSettings()->Profile().Grayscale = true;
         }},
    };
    TBitmap picture = MakePhoto(200, 136, TRowOrder::TopDown, 7);
    for (const TSearchCase& item : cases) {
        SCOPED_TRACE(item.Name);
        TJPEGImage document;
        document.SetPictureToCompress(&picture);
        item.SetUp(document);
        HoldSize(document, 6);
        TAttemptRecorder recorder;
        document.SetProgressObserver(&recorder);
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
        ASSERT_GE(recorder.Attempts.size(), 2u);
        for (size_t attempt = 0; attempt < recorder.Attempts.size(); ++attempt) {
            TJPEGImage fresh;
            fresh.SetPictureToCompress(&picture);
            item.SetUp(fresh);
            fresh.EncodeRun(recorder.Attempts[attempt].Profile);
            ASSERT_TRUE(fresh.HasData()) << fresh.LastRun().Error;
            EXPECT_TRUE(fresh.Data()->Bytes == recorder.Attempts[attempt].Bytes) << "attempt " << attempt + 1;
        }
    }
}

TEST(TargetSearch, ARepeatedSearchForANearbyRatioStartsWhereTheLastEnded)
{
    TBitmap picture = MakePhoto(160, 120);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.ChangeSettings()->SetTargetHeld(true);
    document.ChangeSettings()->SetTargetKind(TTargetKind::Ratio);
    document.SetRatio(12);
    document.Compress();
    ASSERT_TRUE(document.HasData());
    const TJPEGProfile ended = document.LastRun().Profile;
    // Levels of its own within 20 of where the last search ended, so the start point tells
    // which ones the new search took.
    auto nearby = [](uint8_t quality) { return static_cast<uint8_t>(quality > 50 ? quality - 10 : quality + 10); };
    document.ChangeSettings()->Profile().LumQuality = nearby(ended.LumQuality);
    document.ChangeSettings()->Profile().ChromQuality = nearby(ended.ChromQuality);

    document.SetRatio(13);
    TAttemptRecorder recorder;
    document.SetProgressObserver(&recorder);
    document.Compress();
    ASSERT_FALSE(recorder.Attempts.empty());
    // The first attempt is the last search's levels, scaled by the start rule.
    const TSearchLevels start = InitialLevels({ended.LumQuality, ended.ChromQuality, {}}, false);
    EXPECT_EQ(recorder.Attempts.front().Profile.LumQuality, start.Luma);
    EXPECT_EQ(recorder.Attempts.front().Profile.ChromQuality, start.Chroma);
}

}  // namespace
}  // namespace lumbrisk
