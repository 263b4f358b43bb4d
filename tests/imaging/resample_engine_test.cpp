/*
 * Tests the engine that runs ResampleBitmap away from the calling thread. Progress and the end are
 * reported back through a main-thread queue that the test serves. A run must give the same pixels
 * as a direct ResampleBitmap call and deliver every progress call on the serving thread.
 * Termination, bad inputs and exceptions from the owner's callback must end the run with its
 * Failed flag set instead of propagating.
 */
#include "imaging/resample_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/resample_bitmap.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::PatternBitmap;
using testing::SamePixels;

// Keeps the thread each progress call arrived on, so the test can check that calls come on the
// serving thread.
struct TProgressCall {
    std::thread::id Thread;
    int32_t Phase;
    int32_t Percent;
};

// Runs one engine to its end while this thread serves the main-thread calls.
struct TEngineRun {
    TMainThreadQueue MainThread;
    std::vector<TProgressCall> Calls;
    bool Finished = false;
    bool FailedWhenFinished = false;
    std::function<void(TResampleEngine&)> OnProgress;

    // The engine lives only inside Run. ServeUntil keeps this thread executing queued callbacks
    // until the end callback sets Finished, so the engine is not destroyed while it is still
    // working.
    void Run(const TBitmap& source, TBitmap& destination, int32_t method, int32_t fidelity)
    {
        TResampleEngine engine(
            source, destination, method, fidelity, MainThread,
            [this](TResampleEngine& running, int32_t phase, int32_t percent) {
                Calls.push_back({std::this_thread::get_id(), phase, percent});
                // OnProgress lets a test act on the running engine from inside a progress call,
                // either terminating it or throwing.
                if (OnProgress)
                    OnProgress(running);
            },
            [this](TResampleEngine& ended) {
                Finished = true;
                FailedWhenFinished = ended.Failed();
            });
        MainThread.ServeUntil([this] { return Finished; });
    }
};

TEST(ResampleEngine, GivesResampleBitmapsResultWithProgressOnTheMainThread)
{
    const struct {
        int32_t Method, Fidelity, Width, Height;
        TRowOrder Order;
    } cases[] = {
        {rmBicubicHQVF, 256, 317, 211, TRowOrder::BottomUp}, {rmBicubicHQVF, 100, 317, 211, TRowOrder::TopDown},
        {rmBSpline, 256, 500, 90, TRowOrder::BottomUp},      {rmBell, 256, 200, 400, TRowOrder::TopDown},
        {rmMitchell, 256, 900, 700, TRowOrder::BottomUp},
    };
    for (const auto& testCase : cases) {
        const TBitmap source = PatternBitmap(640, 480, testCase.Order, testCase.Method);
        TBitmap expected(testCase.Width, testCase.Height);
        // The synchronous call produces the reference picture that the engine's output must match
        // exactly.
        ResampleBitmap(source, expected, testCase.Method, testCase.Fidelity);

        TEngineRun run;
        TBitmap destination(testCase.Width, testCase.Height);
        run.Run(source, destination, testCase.Method, testCase.Fidelity);
        EXPECT_FALSE(run.FailedWhenFinished);
        EXPECT_TRUE(SamePixels(destination, expected)) << "method " << testCase.Method;
        ASSERT_FALSE(run.Calls.empty());
        for (const TProgressCall& call : run.Calls) {
            EXPECT_EQ(call.Thread, std::this_thread::get_id());
            EXPECT_EQ(call.Phase, TResampleEngine::kResamplePhase);
            EXPECT_GE(call.Percent, 0);
            EXPECT_LE(call.Percent, 100);
        }
    }
}

TEST(ResampleEngine, TerminationEndsTheRunSilentlyAsFailed)
{
    for (const int32_t method : {rmBicubicHQVF, rmMitchell}) {
        const TBitmap source = PatternBitmap(1200, 900, TRowOrder::BottomUp);
        TEngineRun run;
        // The first report arrives before any pixel is written; the run must not go on to its end.
        run.OnProgress = [](TResampleEngine& engine) { engine.Terminate(); };
        TBitmap destination(300, 200);
        run.Run(source, destination, method, 256);
        EXPECT_TRUE(run.Finished);
        EXPECT_TRUE(run.FailedWhenFinished) << "method " << method;
        ASSERT_EQ(run.Calls.size(), 1u);
        EXPECT_LT(run.Calls[0].Percent, 100);
    }
}

TEST(ResampleEngine, ErrorsOfTheRunOrTheOwnerBecomeTheFailedFlag)
{
    const TBitmap source = PatternBitmap(64, 48, TRowOrder::TopDown);
    TEngineRun emptyDestination;
    TBitmap nothing;
    // An empty destination fails before any progress is reported, and the failure arrives through
    // the end callback rather than as an exception.
    emptyDestination.Run(source, nothing, rmBell, 256);
    EXPECT_TRUE(emptyDestination.FailedWhenFinished);
    EXPECT_TRUE(emptyDestination.Calls.empty());

    TEngineRun throwingOwner;
    // An exception thrown by the owner's progress callback is caught by the engine and turned into
    // the failed flag.
    throwingOwner.OnProgress = [](TResampleEngine&) { throw std::runtime_error("window closed"); };
    TBitmap destination(32, 24);
    throwingOwner.Run(source, destination, rmBell, 256);
    EXPECT_TRUE(throwingOwner.FailedWhenFinished);
}

}  // namespace
}  // namespace lumbrisk
