// An interactive resize on its own thread: one ResampleBitmap run from a source into a
// destination already sized by CreateResampleTarget, with progress passed to the owner on the
// main thread and cooperative termination.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "common/cancellation.h"
#include "common/main_thread_calls.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

class TResampleEngine {
public:
    // The phase code with which this engine's progress reaches its owner.
    static constexpr int32_t kResamplePhase = 2;

    // Runs on the main thread, synchronously: the worker waits until it has returned.
    using TProgressCallback = std::function<void(TResampleEngine& engine, int32_t phase, int32_t percent)>;
    // Queued to the main thread once the run has ended, successfully or not (see Failed).
    using TFinishedCallback = std::function<void(TResampleEngine& engine)>;

    // Starts at once. The owner keeps source and destination unchanged until the finished
    // call has run; the destination holds the result only when Failed() is false then.
    TResampleEngine(const TBitmap& source, TBitmap& destination, int32_t method, int32_t fidelityLevel,
                    TMainThreadCalls& mainThread, TProgressCallback onProgress, TFinishedCallback onFinished);
    // Requests termination and waits for the thread. The owner destroys the engine after its
    // finished call has run (the thread is then ending on its own), never while the worker may
    // be waiting for a progress call that only the destroying thread could serve.
    ~TResampleEngine();
    TResampleEngine(const TResampleEngine&) = delete;
    TResampleEngine& operator=(const TResampleEngine&) = delete;

    // Termination takes effect at the run's next progress point: the run ends silently with
    // the failed flag set. Callable from any thread, any number of times.
    void Terminate() { Termination_.Request(); }
    // True once the run has ended by any error or by termination.
    bool Failed() const { return Failed_.load(std::memory_order_acquire); }
    // The percent of the last report passed to the owner.
    int32_t Percent() const { return Percent_.load(std::memory_order_relaxed); }

private:
    void Run();
    void Report(float fraction);

    const TBitmap& Source_;
    TBitmap& Destination_;
    int32_t Method_;
    int32_t FidelityLevel_;
    TMainThreadCalls& MainThread_;
    TProgressCallback OnProgress_;
    TFinishedCallback OnFinished_;
    TCancellationFlag Termination_;
    std::atomic<bool> Failed_{false};
    std::atomic<int32_t> Percent_{0};
    bool Reported_ = false;  // worker thread only, like LastReport_
    std::chrono::steady_clock::time_point LastReport_{};
    std::thread Thread_;
};

}  // namespace lumbrisk
