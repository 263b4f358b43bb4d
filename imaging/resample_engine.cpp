/*
 * Runs one resampling on a worker thread started by the constructor, passing the termination flag
 * and a throttled report in the progress structure. Every outcome, whether success, error or
 * termination, ends with the finished callback queued to the main thread, and a failure is visible
 * only through Failed.
 */
#include "imaging/resample_engine.h"

#include <utility>

#include "common/rounding.h"
#include "imaging/resample_bitmap.h"

namespace lumbrisk {
namespace {

// The owner hears of progress at most this often; a slower pace keeps the main thread free.
constexpr std::chrono::milliseconds kReportInterval{100};

}  // namespace

TResampleEngine::TResampleEngine(const TBitmap& source, TBitmap& destination, int32_t method, int32_t fidelityLevel,
                                 TMainThreadCalls& mainThread, TProgressCallback onProgress,
                                 TFinishedCallback onFinished)
    : Source_(source), Destination_(destination), Method_(method), FidelityLevel_(fidelityLevel),
      MainThread_(mainThread), OnProgress_(std::move(onProgress)), OnFinished_(std::move(onFinished))
{
    Thread_ = std::thread([this] { Run(); });
}

TResampleEngine::~TResampleEngine()
{
    Terminate();
    if (Thread_.joinable())
        Thread_.join();
}

void TResampleEngine::Run()
{
    try {
        TResampleProgress progress;
        progress.Report = [this](float fraction) { Report(fraction); };
        progress.Cancel = &Termination_;
        ResampleBitmap(Source_, Destination_, Method_, FidelityLevel_, progress);
    } catch (...) {
        // Termination included: the owner learns of every failure through the flag alone.
        Failed_.store(true, std::memory_order_release);
    }
    // Queued only after the failed flag has been stored, so the finished callback is the point at
    // which Failed gives the run's outcome.
    MainThread_.Queue([this] {
        if (OnFinished_)
            OnFinished_(*this);
    });
}

void TResampleEngine::Report(float fraction)
{
    const auto now = std::chrono::steady_clock::now();
    // The first report always passes; later ones are dropped unless more than 100 ms have passed
    // since the last, and a fraction of 1.0 arriving within that interval is dropped as well.
    if (Reported_ && now - LastReport_ <= kReportInterval)
        return;
    Reported_ = true;
    LastReport_ = now;
    // Halves round to even: a fraction of 0.125 gives 12.5 and so 12.
    const auto percent = static_cast<int32_t>(RoundHalfEven(static_cast<long double>(fraction) * 100));
    Percent_.store(percent, std::memory_order_relaxed);
    // Percent_ is stored first, so Percent() read inside the callback already returns this value;
    // the worker blocks until the callback has returned.
    if (OnProgress_)
        MainThread_.CallSynchronously([this, percent] { OnProgress_(*this, kResamplePhase, percent); });
}

}  // namespace lumbrisk
