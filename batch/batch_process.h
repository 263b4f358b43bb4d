// The batch worker: one thread that runs the whole per-image pipeline over a list of source
// files with one reused document (read, name, apply the profile, check the compression mode,
// modify, compress, save or upload), keeps going after a file fails, collects one error entry
// per failed file and keeps the progress state a progress window shows.
//
// Profile loading and every progress notification run on the main thread through
// TMainThreadCalls while the worker waits; the state below is read by the main thread only
// inside those calls and after completion, so nothing is locked.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_file_steps.h"
#include "engine/apply_modification.h"
#include "batch/batch_progress.h"
#include "batch/main_thread_calls.h"
#include "batch/output_naming.h"
#include "batch/preferences.h"

namespace lumbrisk {

class TJPEGImage;

struct TBatchProgressState {
    int32_t CurrentIndex = 0;  // 1-based
    int32_t Count = 0;
    TBatchStage Stage = TBatchStage::Loading;
    int32_t StagePercent = 0;
    float FileFraction = 0;
    int32_t OverallPercent = 0;
    int32_t ElapsedSeconds = 0;
    int32_t EstimatedSeconds = 0;
    TTimeShares Shares;
    int64_t TotalSize = 0;
    int64_t ProcessedSize = 0;
    int32_t LastSummedIndex = 0;
    std::string SourceName, SourceFolder, ResultName, ResultFolder;
};

class TBatchProcess {
public:
    using TNotification = std::function<void(const TBatchProcess&)>;

    // Copies the list and measures each file's size (0 for a file that cannot be read). The
    // thread starts with Start.
    TBatchProcess(std::vector<std::string> fileList, TBatchFileSteps& steps, TMainThreadCalls& mainThread);
    // Waits for the thread. The creator must have waited for completion first (the worker may
    // be waiting for a call that only the main thread can serve).
    ~TBatchProcess();
    TBatchProcess(const TBatchProcess&) = delete;
    TBatchProcess& operator=(const TBatchProcess&) = delete;

    // Set by the creator before Start.
    TBatchProcOptions Options;
    TPrefsRecord Preferences;
    TNotification ProgressWindowNotification;  // main thread, on every progress update
    TNotification OwnerNotification;           // main thread, on every progress update
    TNotification CompletionHandler;           // main thread, once the thread body has ended

    void Start();
    // Asks the run to stop at its next check: a file being read, compressed or saved is
    // finished first, a compressed file is not saved after the stop was seen.
    void RequestStop() { StopRequested_.store(true); }
    bool StopRequested() const { return StopRequested_.load(); }
    // Set when the thread body has ended, normally or by stopping.
    bool Finished() const { return Finished_.load(); }
    // Main thread: true once the completion (and its handler) has run there.
    bool Completed() const { return Completed_; }
    // Serves the worker's calls on this (main) thread until completion, then waits for the thread.
    void WaitServing(TMainThreadQueue& queue);

    const std::vector<std::string>& FileList() const { return FileList_; }
    const std::vector<int64_t>& FileSizes() const { return FileSizes_; }
    const TBatchProgressState& State() const { return State_; }
    // One entry per failed file: status line, CR LF, message, CR LF.
    const std::vector<std::string>& ErrorList() const { return ErrorList_; }
    int32_t ErrorCount() const { return static_cast<int32_t>(ErrorList_.size()); }
    // The document synchronous calls may look at; none while a file is being read.
    const TJPEGImage* ExposedDocument() const { return ExposedDocument_; }

private:
    struct TStopSeen;
    // Times each resampling of a file and stops before one when a stop was asked for.
    class TResamplingTimer final : public TReplayObserver {
    public:
        explicit TResamplingTimer(TBatchProcess& batch) : Batch_(batch) {}
        void ResamplingStarts() override;
        void ResamplingEnded() override;

    private:
        TBatchProcess& Batch_;
        std::chrono::steady_clock::time_point Start_;
    };

    void Run();
    // Works on one file with its own document; false when a stop ended the work on it.
    bool ProcessFile(TJPEGImage& document, std::size_t index);
    void SetStage(TBatchStage stage);
    void ReportStagePercent(int32_t percent);
    void ProgressUpdate();
    void AddError(const std::string& statusLine, const std::string& message);
    void SetNames(const std::string& sourcePath, const std::string& resultPath, bool withResult);

    std::vector<std::string> FileList_;
    std::vector<int64_t> FileSizes_;
    TBatchFileSteps& Steps_;
    TMainThreadCalls& MainThread_;
    std::thread Thread_;
    std::atomic<bool> StopRequested_{false};
    std::atomic<bool> Finished_{false};
    bool Completed_ = false;

    TBatchProgressState State_;
    std::vector<std::string> ErrorList_;
    const TJPEGImage* ExposedDocument_ = nullptr;
    std::chrono::steady_clock::time_point StartTime_;
    double ResamplingTotalMs_ = 0, CompressionTotalMs_ = 0;
    int32_t Resamplings_ = 0, Compressions_ = 0;
};

}  // namespace lumbrisk
