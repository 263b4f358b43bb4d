// The compression worker with a real main-thread queue served by the test thread: progress
// and the termination event arrive on the serving thread, a termination request cancels a
// compression (also in the middle of a target search) but not a decode, and failures end the
// job quietly.
#include "engine/jpeg_engine.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"
#include "tests/imaging/pattern_bitmap.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

// One job run to its termination event, with what reached the serving thread.
struct TJobRun {
    TMainThreadQueue MainThread;
    std::vector<TEngineStage> Stages;  // stage of every progress call, in order
    bool CallsOnMainThread = true;
    bool Ended = false;
    bool Aborted = false;
    std::function<void(TJPEGEngine&, TEngineStage)> OnProgress;
    bool TerminateBeforeStart = false;

    void Run(TJPEGImage& document, TEngineJob job, TModificationBitmaps bitmaps = {})
    {
        const std::thread::id mainId = std::this_thread::get_id();
        TJPEGEngine engine(
            document, job, nullptr,
            [&](TJPEGEngine& self, TEngineStage stage, int32_t) {
                CallsOnMainThread = CallsOnMainThread && std::this_thread::get_id() == mainId;
                Stages.push_back(stage);
                if (OnProgress)
                    OnProgress(self, stage);
            },
            MainThread, bitmaps);
        engine.SetTerminationEvent([&](TJPEGEngine& self) {
            CallsOnMainThread = CallsOnMainThread && std::this_thread::get_id() == mainId;
            Ended = true;
            Aborted = self.Aborted();
        });
        engine.SetPriority(TThreadPriority::Lower);
        if (TerminateBeforeStart)
            engine.Terminate();
        engine.Resume();
        MainThread.ServeUntil([&] { return Ended; });
    }

    bool Saw(TEngineStage stage) const { return std::find(Stages.begin(), Stages.end(), stage) != Stages.end(); }
};

TEST(JPEGEngine, CompressesThenDecodesWithProgressOnTheServingThread)
{
    TBitmap picture = MakePhoto(320, 240);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    TJobRun run;
    run.Run(document, TEngineJob::Compress());
    EXPECT_TRUE(run.CallsOnMainThread);
    EXPECT_FALSE(run.Aborted);
    ASSERT_TRUE(run.Saw(TEngineStage::Compressing));
    ASSERT_TRUE(run.Saw(TEngineStage::Decoding));
    EXPECT_EQ(run.Stages.front(), TEngineStage::Compressing);
    EXPECT_EQ(run.Stages.back(), TEngineStage::Decoding);
    EXPECT_TRUE(document.HasData());
    EXPECT_EQ(document.DecodedPicture().Width(), 320);
    EXPECT_EQ(document.ProgressObserver(), nullptr);  // the engine's handler left with it
}

TEST(JPEGEngine, DecodesAtTheDocumentsScaleAndADecodeJobDecodesAgain)
{
    // A window showing the result reduced has it decoded at that scale (sizes round up), and
    // asks for the full picture later without compressing again.
    TBitmap picture = MakePhoto(321, 239);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.ChangeSettings()->SetDecodeScale(TDecodeScale::Quarter);
    TJobRun compress;
    compress.Run(document, TEngineJob::Compress());
    ASSERT_TRUE(document.HasData());
    EXPECT_EQ(document.DecodedPicture().Width(), 81);
    EXPECT_EQ(document.DecodedPicture().Height(), 60);
    const std::vector<uint8_t> stream = document.Data()->Bytes;

    document.DecodedPicture() = TBitmap();
    document.ChangeSettings()->SetDecodeScale(TDecodeScale::Full);
    TJobRun decode;
    decode.Run(document, TEngineJob::DecodeResult());
    EXPECT_TRUE(decode.CallsOnMainThread);
    EXPECT_FALSE(decode.Saw(TEngineStage::Compressing));
    EXPECT_EQ(document.DecodedPicture().Width(), 321);
    EXPECT_EQ(document.DecodedPicture().Height(), 239);
    EXPECT_EQ(document.Data()->Bytes, stream);
}

TEST(JPEGEngine, TerminationDuringATargetSearchAbortsAndKeepsTheEarlierData)
{
    // The termination comes from a running report, and reports come at most every 120 ms, so
    // the first run must last well beyond that on any machine: a wide-radius noise-removal
    // prefilter over twelve megapixels takes about a second here.
    TBitmap picture = MakePhoto(4000, 3000);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.Compress();
    const TJPEGDataRef before = document.Data();
    ASSERT_TRUE(document.HasData());
    document.ChangeSettings()->Profile().ActiveFilter = 5;
    document.ChangeSettings()->Profile().FilterRadius = 8;
    document.ChangeSettings()->SetTargetHeld(true);
    document.SetTargetSize(100);

    TJobRun run;
    run.OnProgress = [](TJPEGEngine& engine, TEngineStage) { engine.Terminate(); };
    run.Run(document, TEngineJob::Compress());
    EXPECT_TRUE(run.Aborted);
    EXPECT_FALSE(run.Saw(TEngineStage::Decoding));
    EXPECT_EQ(document.Data(), before);
    EXPECT_FALSE(document.TargetSearchRunning());
    EXPECT_TRUE(document.DecodedPicture().Empty());
}

TEST(JPEGEngine, TerminationStopsARunShorterThanTheReportInterval)
{
    // A small picture encodes long before the first running report is due.
    TBitmap picture = MakePhoto(64, 48);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.Compress();
    const TJPEGDataRef before = document.Data();
    document.ChangeSettings()->Profile().LumQuality = 20;
    TJobRun run;
    run.TerminateBeforeStart = true;
    run.Run(document, TEngineJob::Compress());
    EXPECT_TRUE(run.Aborted);
    EXPECT_EQ(document.Data(), before);
    EXPECT_EQ(document.Cancellation(), nullptr);  // the engine's flag left with it
}

TEST(JPEGEngine, TerminationWhileDecodingLetsTheDecodeFinish)
{
    TBitmap picture = MakePhoto(640, 480);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    TJobRun run;
    run.OnProgress = [](TJPEGEngine& engine, TEngineStage stage) {
        if (stage == TEngineStage::Decoding)
            engine.Terminate();
    };
    run.Run(document, TEngineJob::Compress());
    EXPECT_FALSE(run.Aborted);
    ASSERT_TRUE(run.Saw(TEngineStage::Decoding));
    EXPECT_EQ(document.DecodedPicture().Width(), 640);
    EXPECT_EQ(document.DecodedPicture().Height(), 480);
}

TEST(JPEGEngine, LibraryErrorDuringCompressionEndsNormallyWithAnEmptyResult)
{
    // Wider than the format allows: the library refuses it.
    TBitmap picture(65501, 8);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    TJobRun run;
    run.Run(document, TEngineJob::Compress());
    EXPECT_TRUE(run.Ended);
    EXPECT_FALSE(run.Aborted);
    EXPECT_FALSE(document.HasData());
    EXPECT_FALSE(document.LastRun().Error.empty());
}

TEST(JPEGEngine, ModificationJobCarriesOutItsItem)
{
    TBitmap picture = MakePhoto(64, 48);
    const TBitmap original = picture;
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    const int32_t item = document.Modifiers().AddModification(mtBrightness, 40, 0, 0, false, false);
    TJobRun run;
    TModificationBitmaps bitmaps{document.PictureView(), &picture};
    run.Run(document, TEngineJob::Modify(item), bitmaps);
    EXPECT_FALSE(run.Aborted);
    EXPECT_TRUE(document.Modifiers().Item(item).Applied);
    EXPECT_FALSE(testing::SamePixels(picture, original));
}

}  // namespace
}  // namespace lumbrisk
