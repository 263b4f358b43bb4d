// The compression worker of an image window: one job on one document on a thread of its own,
// either compressing (with the target search when a target is held) and then decoding the
// result for display, decoding the result again, or carrying out one modification of the
// document's list. Decoding follows the document's decoder options (its scale).
//
// Progress goes to the window on the main thread through synchronous calls; the worker waits for
// each. A termination request cancels a running compression at the codec's next progress point;
// a compression that completed is decoded for display all the same, and modifying runs to its
// end. The window
// learns of a cancellation from Aborted() when the termination event runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "common/cancellation.h"
#include "common/main_thread_calls.h"
#include "common/thread_priority.h"
#include "engine/document_progress.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

class TJPEGImage;

enum class TEngineStage : int32_t { Compressing = 0, Decoding = 1, Modifying = 6 };

enum class TEngineJobKind {
    Compress,      // compresses, then decodes the result for display
    DecodeResult,  // only decodes the document's result again for display (at another scale)
    Modify,        // carries out one item of the document's modification list
};

struct TEngineJob {
    TEngineJobKind Kind = TEngineJobKind::Compress;
    int32_t Item = 0;  // the modification list's item a Modify job carries out

    static TEngineJob Compress() { return {TEngineJobKind::Compress, 0}; }
    static TEngineJob DecodeResult() { return {TEngineJobKind::DecodeResult, 0}; }
    static TEngineJob Modify(int32_t item) { return {TEngineJobKind::Modify, item}; }
};

// Bitmaps of a modification job: it reads `Source` and replaces `Working` (both the window's,
// and they may be one bitmap).
struct TModificationBitmaps {
    TBitmapView Source;
    TBitmap* Working = nullptr;
};

class TJPEGEngine final : private TDocumentProgressObserver {
public:
    // On the main thread, with the stage and the percentage (0..100).
    using TProgressCallback = std::function<void(TJPEGEngine& engine, TEngineStage stage, int32_t percent)>;
    // Kept for the window; the engine never calls it.
    using TDoneCallback = std::function<void(TJPEGEngine& engine)>;
    // On the main thread, once the job has ended.
    using TTerminationEvent = std::function<void(TJPEGEngine& engine)>;

    // Created suspended: the document's progress events come to the engine from here on (until
    // it is destroyed), the thread starts with Resume.
    TJPEGEngine(TJPEGImage& document, TEngineJob job, TDoneCallback done, TProgressCallback progress,
                TMainThreadCalls& mainThread, TModificationBitmaps bitmaps = {});
    // Requests termination and waits for the thread. The termination event queued on the main
    // thread refers to the engine: free the engine from it, or after it ran. Waiting on the main
    // thread while the job still runs needs the main thread's calls served meanwhile (the worker
    // may be waiting for one).
    ~TJPEGEngine() override;
    TJPEGEngine(const TJPEGEngine&) = delete;
    TJPEGEngine& operator=(const TJPEGEngine&) = delete;

    // Before Resume.
    void SetTerminationEvent(TTerminationEvent event) { TerminationEvent_ = std::move(event); }
    void SetPriority(TThreadPriority priority) { Priority_ = priority; }
    void Resume();

    // Any thread, any time: a compression ends at the codec's next progress point.
    void Terminate()
    {
        TerminationRequested_.store(true);
        CompressCancellation_.Request();
    }
    bool TerminationRequested() const { return TerminationRequested_.load(); }
    // Waits until the job has ended (the termination event may still be queued).
    void WaitFor();

    TJPEGImage& Document() const { return Document_; }
    TEngineJob Job() const { return Job_; }
    const TDoneCallback& DoneCallback() const { return Done_; }
    TEngineStage Stage() const { return Stage_.load(); }
    int32_t Percent() const { return Percent_.load(); }
    // Set once a compression was cancelled by a termination request.
    bool Aborted() const { return Aborted_.load(); }

private:
    void Execute();
    // With the engine's cancellation flag lent to the document.
    void Compress();
    void OnDocumentProgress(TJPEGImage& document, TProgressStage stage, int percent) override;

    TJPEGImage& Document_;
    TDocumentProgressObserver* PreviousObserver_;
    const TEngineJob Job_;
    TDoneCallback Done_;
    TProgressCallback Progress_;
    TMainThreadCalls& MainThread_;
    TModificationBitmaps Bitmaps_;
    TTerminationEvent TerminationEvent_;
    TThreadPriority Priority_ = TThreadPriority::Normal;
    std::atomic<TEngineStage> Stage_{TEngineStage::Compressing};
    std::atomic<int32_t> Percent_{0};
    std::atomic<bool> Aborted_{false};
    std::atomic<bool> TerminationRequested_{false};
    // Lent to the document while it compresses, so a stop does not wait for a progress report.
    TCancellationFlag CompressCancellation_;
    std::thread Thread_;
};

}  // namespace lumbrisk
