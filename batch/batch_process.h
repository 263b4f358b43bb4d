// The batch worker: the whole per-image pipeline over a list of source files (read, name,
// apply the profile, check the compression mode, modify, compress, save or upload), going on
// after a file fails, with one error entry per failed file and the progress state a progress
// window shows.
//
// Files run on one or several worker threads, each file with a fresh document. Whatever the
// number of workers, a user sees the same: results, names and running numbers (given in
// listing order to the files that were read), error entries in listing order, and a stop
// that lets the files in work finish their step while no further file is started.
//
// The profile file is read once, before the first file, and applied to each file's document;
// both, and every progress notification, run on the main thread through TMainThreadCalls
// while the worker waits. The state below is written under one lock and
// read by the main thread only inside those calls (made while the lock is held) and after
// completion.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/batch_file_steps.h"
#include "batch/batch_progress.h"
#include "common/main_thread_calls.h"
#include "batch/output_naming.h"
#include "batch/preferences.h"
#include "batch/result_clashes.h"
#include "engine/apply_modification.h"

namespace lumbrisk {

class TJPEGImage;
class TOverlayPictures;
class TProfileFile;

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
    // thread starts with Start. With several workers the steps are called from several
    // threads at once.
    TBatchProcess(std::vector<std::string> fileList, TBatchFileSteps& steps, TMainThreadCalls& mainThread);
    // Waits for the thread. The creator must have waited for completion first (the worker may
    // be waiting for a call that only the main thread can serve).
    ~TBatchProcess();
    TBatchProcess(const TBatchProcess&) = delete;
    TBatchProcess& operator=(const TBatchProcess&) = delete;

    // Set by the creator before Start.
    TBatchProcOptions Options;
    TPrefsRecord Preferences;
    // Files worked on at once; 0 or less means one per processor core. Never more than the
    // cores or than the working-memory limit leaves room for; an upload run works on one file
    // at a time, as each upload takes the identifiers the one before it received
    // (batch/batch_workers.h).
    int32_t WorkerCount = 1;
    // Results may replace sources (their own or others). Either way a result that would be the
    // result of an earlier file fails its file, and so does, without this, a result that would
    // replace a source: the names a run gives can differ from those checked before it, as a
    // file that cannot be read does not use its running numbers.
    bool ResultsMayReplaceSources = false;
    TNotification ProgressWindowNotification;  // main thread, on every progress update
    TNotification OwnerNotification;           // main thread, on every progress update
    TNotification CompletionHandler;           // main thread, once the thread body has ended

    void Start();
    // Asks the run to stop at its next check: a file being read, compressed or saved is
    // finished first, a compressed file is not saved after the stop was seen, and no further
    // file is started.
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
    // One entry per failed file, in listing order: status line, CR LF, message, CR LF. Control
    // characters of names are escaped (batch/log_escaping.h): every line break is the program's.
    const std::vector<std::string>& ErrorList() const { return ErrorList_; }
    int32_t ErrorCount() const { return static_cast<int32_t>(ErrorList_.size()); }
    // The document of the file whose progress is being reported; none outside those calls.
    const TJPEGImage* ExposedDocument() const { return ExposedDocument_; }

private:
    struct TStopSeen;
    // One file in work on one worker: what its progress reports need.
    struct TFileWork {
        std::size_t Index = 0;
        TBatchStage Stage = TBatchStage::Loading;
        int32_t StagePercent = 0;
        float Fraction = 0;
        const TJPEGImage* Document = nullptr;
    };
    // What the run knows of each file of the list.
    struct TFileRecord {
        std::optional<bool> Read;  // the read step's outcome, once known
        bool ReadAsJpeg = false;
        std::optional<TBatchProcOptions> Numbered;  // the numbers it is named with
        std::string NamingError;                    // why its numbers or its result could not be given
        bool Done = false;
        std::optional<std::string> ErrorEntry;
    };
    // Times each resampling of a file and stops before one when a stop was asked for.
    class TResamplingTimer final : public TReplayObserver {
    public:
        TResamplingTimer(TBatchProcess& batch, TFileWork& work) : Batch_(batch), Work_(work) {}
        void ResamplingStarts() override;
        void ResamplingEnded() override;

    private:
        TBatchProcess& Batch_;
        TFileWork& Work_;
        std::chrono::steady_clock::time_point Start_;
    };

    void Run();
    void WorkerLoop();
    // The working-memory limit of the preferences, in bytes.
    uint64_t MemoryLimit() const;
    struct TFileRun;
    class EFileStage;
    // Works on one file with its own document, stage after stage; false when a stop ended the
    // work on it.
    bool ProcessFile(TJPEGImage& document, TFileWork& work);
    // Runs work; any failure in it leaves as an EFileStage with this status line.
    template <typename TWork>
    static void InStage(const std::string& statusLine, TWork&& work);
    // The stages of one file, in their order; each fails with an EFileStage.
    void ReadStage(TFileRun& run);
    void NameStage(TFileRun& run);
    void DecodeStage(TFileRun& run);
    void ProfileStage(TFileRun& run);
    void ModeStage(TFileRun& run);
    void ModifyStage(TFileRun& run);
    void CompressStage(TFileRun& run);
    void DeliverStage(TFileRun& run);  // saves or uploads
    void UploadResult(TFileRun& run);
    void SaveResult(const TFileRun& run);
    // Records the read step's outcome and waits until every earlier file's is known; returns
    // the options the file is named with (the running numbers move on, in listing order, only
    // for files that were read), and claims its result in that order.
    // The text of a numbering failure or a refused result comes with them (empty when none).
    std::pair<TBatchProcOptions, std::string> TakeNumbers(std::size_t index, bool read, bool readAsJpeg = false);
    void FinishFile(std::size_t index, std::optional<std::string> errorEntry);
    void SetStage(TFileWork& work, TBatchStage stage);
    void ReportStagePercent(TFileWork& work, int32_t percent);
    void SetNames(const std::string& sourcePath, const std::string& resultPath, bool withResult);

    std::vector<std::string> FileList_;
    std::vector<int64_t> FileSizes_;
    TBatchFileSteps& Steps_;
    TMainThreadCalls& MainThread_;
    std::thread Thread_;
    std::atomic<bool> StopRequested_{false};
    std::atomic<bool> Finished_{false};
    bool Completed_ = false;
    // The profile's auto-rotate switch, read before the first file: a file's fresh document
    // decodes its source before its own profile load, and must turn it as the profile says.
    bool ProfileAutoRotate_ = false;
    // The run's profile, read before the first file: a profile changed or removed while the
    // run goes on does not reach the files after it.
    std::unique_ptr<const TProfileFile> Profile_;
    // The profile's overlay pictures, read once for the run within its memory limit and lent to
    // every file's document.
    std::unique_ptr<TOverlayPictures> OverlayPictures_;

    std::mutex Mutex_;  // guards everything below while workers run
    std::condition_variable NumbersGiven_;
    std::vector<TFileRecord> Records_;
    std::optional<TResultClaims> Claims_;  // for runs that write files
    std::size_t NextFile_ = 0;
    std::size_t NumberedFiles_ = 0;  // files 0..n-1 have their numbers
    std::size_t ReportedFiles_ = 0;  // files 0..n-1 have their error entries in the list
    int32_t DoneFiles_ = 0;
    std::vector<TFileWork*> InWork_;
    TBatchProgressState State_;
    std::vector<std::string> ErrorList_;
    const TJPEGImage* ExposedDocument_ = nullptr;
    std::chrono::steady_clock::time_point StartTime_;
    double ResamplingTotalMs_ = 0, CompressionTotalMs_ = 0;
    int32_t Resamplings_ = 0, Compressions_ = 0;
};

}  // namespace lumbrisk
