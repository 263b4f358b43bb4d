/*
 * Runs the batch: Run reads the profile once through a blocking main-thread call, then the calling
 * thread and any extra threads loop in WorkerLoop, each taking the next file index under the mutex
 * and passing it with a fresh document through ProcessFile's fixed stage list. Each stage wraps
 * its work in InStage, which turns any failure into an EFileStage carrying that stage's status
 * line, while TStopSeen passes through to end the worker. TakeNumbers and FinishFile keep
 * numbering, result claims and error entries in listing order, and progress reaches the main
 * thread through synchronous calls made while the mutex is held.
 */
#include "batch/batch_process.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "batch/batch_document.h"
#include "batch/batch_workers.h"
#include "batch/log_escaping.h"
#include "batch/result_file.h"
#include "common/path_names.h"
#include "common/same_file.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "imaging/overlay_pictures.h"

namespace lumbrisk {
namespace {

// Every line break the program writes into an error entry is CR LF, as ErrorList promises.
constexpr const char* kLineEnd = "\r\n";

// Status line of a file not yet saved: the source stands outside the brackets, the result inside
// after the arrow.
std::string ReadingStatusLine(const std::string& source, const std::string& result)
{
    return EscapedLogName(source) + "  [ --> " + EscapedLogName(result) + "]";
}

// The saving status line turns the brackets round, source inside and result outside, so an entry
// shows the failure came while writing the result.
std::string SavingStatusLine(const std::string& source, const std::string& result)
{
    return "[" + EscapedLogName(source) + " --> ]  " + EscapedLogName(result);
}

// An error entry from a status line built with its names escaped and a message that may
// repeat `names`: every line break in the entry is one the program wrote.
std::string ErrorEntry(const std::string& statusLine, std::string_view message, std::span<const std::string> names)
{
    return statusLine + kLineEnd + EscapeNamesInLogText(message, names) + kLineEnd;
}

// CR LF goes only between lines, none after the last; an empty list gives an empty string, and
// {"a","b"} gives "a\r\nb".
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : kLineEnd) + line;
    return text;
}

// Fractional milliseconds on the steady clock, so clock changes do not disturb the timing sums.
double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string DamagedSourceKeptText(const std::string& dataLoss)
{
    return "The source is damaged (" + dataLoss + "); it is kept, not replaced by a result with missing parts";
}

}  // namespace

// The file's stop signal inside the per-file steps.
struct TBatchProcess::TStopSeen {};

// Sizes are measured once here; a file that cannot be measured counts 0, adding nothing to
// TotalSize or later to ProcessedSize. Records_ gets one entry per listed file, indexed like
// FileList_.
TBatchProcess::TBatchProcess(std::vector<std::string> fileList, TBatchFileSteps& steps, TMainThreadCalls& mainThread)
    : FileList_(std::move(fileList)), Steps_(steps), MainThread_(mainThread)
{
    for (const std::string& path : FileList_) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        FileSizes_.push_back(error ? 0 : static_cast<int64_t>(size));
        State_.TotalSize += FileSizes_.back();
    }
    State_.Count = static_cast<int32_t>(FileList_.size());
    Records_.resize(FileList_.size());
}

TBatchProcess::~TBatchProcess()
{
    if (Thread_.joinable()) {
        RequestStop();
        Thread_.join();
    }
}

void TBatchProcess::Start()
{
    // The thread uses this object, so it must outlive the thread; the destructor joins it.
    Thread_ = std::thread([this] { Run(); });
}

void TBatchProcess::WaitServing(TMainThreadQueue& queue)
{
    // Completed_ is set only by the call Run queues last, so once ServeUntil returns the thread
    // has nothing left but to return, and the join is short.
    queue.ServeUntil([this] { return Completed_; });
    if (Thread_.joinable())
        Thread_.join();
}

void TBatchProcess::Run()
{
    State_.Shares = TTimeShares{};
    bool profileLoaded = false;
    try {
        // Read once up front, so a profile that cannot be read ends the run before any file.
        TJPEGEncoder unused;
        // A throwaway document and encoder let the profile be read and applied once before any
        // file, so a bad profile fails the whole run up front.
        const auto document = MakeBatchDocument(Preferences, unused);
        MainThread_.CallSynchronously([&] {
            Profile_ = std::make_unique<TProfileFile>(Options.ProfileFile);
            Profile_->ApplyTo(*document);
        });
        ProfileAutoRotate_ = document->Settings().Profile().DoAutoRotate;
        profileLoaded = true;
    } catch (const std::exception& failure) {
        // Without its profile nothing can be processed; the run says so instead of ending with
        // an empty error list that reads as success.
        ErrorList_.push_back(
            ErrorEntry(EscapedLogName(Options.ProfileFile), failure.what(), {&Options.ProfileFile, 1}));
    }
    // With no profile or no files no worker runs, yet the completion below is still queued, so
    // WaitServing returns.
    if (profileLoaded && !FileList_.empty()) {
        OverlayPictures_ = std::make_unique<TOverlayPictures>(MemoryLimit());
        // Upload runs write no files, so only saving runs claim result names against clashes.
        if (!Options.Upload)
            Claims_.emplace(FileList_, ResultsMayReplaceSources);
        StartTime_ = std::chrono::steady_clock::now();
        const int32_t workers =
            BatchWorkerCount(WorkerCount, FileList_.size(), Options.Upload, MachineWorkerLimits(MemoryLimit()));
        std::vector<std::thread> others;
        // The calling thread is one worker itself, so workers - 1 threads are started; with 4
        // workers, 3 threads plus this one.
        for (int32_t worker = 1; worker < workers; ++worker)
            others.emplace_back([this] { WorkerLoop(); });
        WorkerLoop();
        for (std::thread& other : others)
            other.join();
    }
    // Finished_ is set here on the worker side; Completed_ is written only inside the queued call,
    // on the main thread.
    Finished_.store(true);
    MainThread_.Queue([this] {
        Completed_ = true;
        if (CompletionHandler)
            CompletionHandler(*this);
    });
}

uint64_t TBatchProcess::MemoryLimit() const
{
    return WorkingMemoryLimitBytes(Preferences.WorkingMemoryLimit);
}

void TBatchProcess::WorkerLoop()
{
    TJPEGEncoder encoder;  // its buffers serve every document of this worker in turn
    // The stop is checked only before taking a new file; a file already taken checks it in its own
    // stages.
    while (!StopRequested()) {
        TFileWork work;
        {
            std::lock_guard lock(Mutex_);
            // Indexes are handed out under the mutex, each once; a worker ends when the list is
            // used up.
            if (NextFile_ >= FileList_.size())
                return;
            work.Index = NextFile_++;
            // The TFileWork lives on this worker's stack; its address stays in InWork_ only while
            // ProcessFile runs and is erased before the loop body ends.
            InWork_.push_back(&work);
        }
        const auto document = MakeBatchDocument(Preferences, encoder);
        // Set before any stage, because DecodeStage turns the picture before ProfileStage applies
        // the rest of the profile.
        document->ChangeSettings()->Profile().DoAutoRotate = ProfileAutoRotate_;
        document->SetOverlayPictures(OverlayPictures_.get());
        const bool goOn = ProcessFile(*document, work);
        {
            std::lock_guard lock(Mutex_);
            InWork_.erase(std::find(InWork_.begin(), InWork_.end(), &work));
        }
        // A stop seen inside a file ends this worker; the others notice the stop at their own next
        // check.
        if (!goOn)
            return;
    }
}

// What the stages of one file share, filled in as they go.
struct TBatchProcess::TFileRun {
    TJPEGImage& Document;
    TFileWork& Work;
    const std::string& Source;
    TBatchProcOptions Options{};  // as the file is named
    std::string Result{};         // the result's name, as far as it is known yet
    bool ReadRecorded = false;    // the read's outcome went to the numbering
    // True when LoadSource read the file as JPEG; NameStage then clears ForceJpgExt for it.
    bool ReadAsJpeg = false;
    std::string DataLoss{};  // the decoder's first word of data lost in the source
};

// A stage of one file failed: the error entry's status line and the message under it.
class TBatchProcess::EFileStage : public std::runtime_error {
public:
    EFileStage(std::string statusLine, const std::string& message)
        : std::runtime_error(message), StatusLine_(std::move(statusLine))
    {
    }
    const std::string& StatusLine() const { return StatusLine_; }

private:
    std::string StatusLine_;
};

// TStopSeen and EFileStage are rethrown unchanged, so an outer InStage, like the nested one in
// ReadStage, keeps the inner status line; any other std::exception keeps only its what() text, and
// anything else becomes "Unknown error".
template <typename TWork>
void TBatchProcess::InStage(const std::string& statusLine, TWork&& work)
{
    try {
        work();
    } catch (const TStopSeen&) {
        throw;
    } catch (const EFileStage&) {
        throw;
    } catch (const std::exception& failure) {
        throw EFileStage(statusLine, failure.what());
    } catch (...) {
        throw EFileStage(statusLine, "Unknown error");
    }
}

bool TBatchProcess::ProcessFile(TJPEGImage& document, TFileWork& work)
{
    // Before the read the result name uses the options as they stand; NameStage rebuilds it once
    // the file has its own numbers.
    TFileRun run{.Document = document, .Work = work, .Source = FileList_[work.Index]};
    {
        std::lock_guard lock(Mutex_);
        run.Options = Options;
    }
    // Until the file is read its result is always named with ForceJpgExt set; NameStage clears it
    // for JPEG sources.
    run.Options.ForceJpgExt = true;
    run.Result = MakeResultName(run.Source, run.Options);
    // The stages run in this fixed order; a throw from any of them skips the rest.
    static constexpr void (TBatchProcess::*kStages[])(TFileRun&) = {
        &TBatchProcess::ReadStage,     &TBatchProcess::NameStage,    &TBatchProcess::DecodeStage,
        &TBatchProcess::ProfileStage,  &TBatchProcess::ModeStage,    &TBatchProcess::ModifyStage,
        &TBatchProcess::CompressStage, &TBatchProcess::DeliverStage,
    };
    try {
        for (const auto stage : kStages)
            (this->*stage)(run);
    } catch (const TStopSeen&) {
        Steps_.ReleasePictures(document);
        FinishFile(work.Index, std::nullopt);
        return false;
    } catch (const EFileStage& failure) {
        // A file that failed before its read outcome was recorded is recorded as unread, so
        // TakeNumbers in later files does not wait forever on this index.
        if (!run.ReadRecorded)
            TakeNumbers(work.Index, false);
        Steps_.ReleasePictures(document);
        // Every name that the message may repeat is escaped: the source, the result, the result's
        // folder and the profile file.
        const std::string names[] = {run.Source, run.Result, std::string(FolderPart(run.Result)), Options.ProfileFile};
        FinishFile(work.Index, ErrorEntry(failure.StatusLine(), failure.what(), names));
        return true;
    }
    FinishFile(work.Index, std::nullopt);
    return true;
}

void TBatchProcess::ReadStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        SetNames(run.Source, run.Result, false);
        SetStage(run.Work, TBatchStage::Loading);
        if (ProgressWindowNotification)
            ReportStagePercent(run.Work, 0);
    });
    // When the read fails the file still takes its place in the numbering as unread, and its
    // status line is rebuilt with the name those numbers give before the original failure is
    // rethrown through a nested InStage that carries that line.
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        try {
            run.ReadAsJpeg = Steps_.LoadSource(run.Source, run.Document, MemoryLimit());
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            // Named with the numbers it would have had, as when the files run one by one.
            run.ReadRecorded = true;
            TBatchProcOptions numbered = TakeNumbers(run.Work.Index, false).first;
            numbered.ForceJpgExt = true;
            InStage(ReadingStatusLine(run.Source, MakeResultName(run.Source, numbered)),
                    [&] { std::rethrow_exception(failure); });
        }
    });
    // From here a failure no longer records the file as unread; NameStage records it as read.
    run.ReadRecorded = true;
}

// The naming error is raised only in the second InStage, after the result name is rebuilt, so the
// entry's status line shows the name the file was numbered with.
void TBatchProcess::NameStage(TFileRun& run)
{
    std::string namingError;
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        // Blocks until every earlier file's read outcome is known, then returns this file's
        // options and any naming error.
        std::tie(run.Options, namingError) = TakeNumbers(run.Work.Index, true, run.ReadAsJpeg);
        run.Options.ForceJpgExt = !run.ReadAsJpeg;
        run.Result = MakeResultName(run.Source, run.Options);
    });
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        if (!namingError.empty())
            throw EBatchStep(namingError);
        SetNames(run.Source, run.Result, true);
        // From here progress reports expose this document to the main thread.
        run.Work.Document = &run.Document;
        if (ProgressWindowNotification)
            ReportStagePercent(run.Work, 100);
    });
}

void TBatchProcess::DecodeStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        SetStage(run.Work, TBatchStage::Decompressing);
        // Data loss does not fail the file here; it only stops SaveResult from replacing the
        // source with the result.
        run.DataLoss =
            Steps_.PrepareWorkingPicture(run.Document, [&](int32_t percent) { ReportStagePercent(run.Work, percent); });
    });
}

void TBatchProcess::ProfileStage(TFileRun& run)
{
    // The profile is applied on the main thread while this worker waits; the status line names the
    // profile file, not the source.
    InStage(EscapedLogName(Options.ProfileFile),
            [&] { MainThread_.CallSynchronously([&] { Profile_->ApplyTo(run.Document); }); });
}

void TBatchProcess::ModeStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        const std::vector<std::string> warnings = Steps_.CheckCompressionMode(run.Document);
        // Any warning fails the file; several become one message with CR LF between them.
        if (!warnings.empty())
            throw EBatchStep(JoinLines(warnings));
    });
}

void TBatchProcess::ModifyStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        // A stop asked for between resamplings throws TStopSeen from ResamplingStarts, before the
        // next one begins.
        TResamplingTimer resampling(*this, run.Work);
        Steps_.ApplyModifications(run.Document, resampling,
                                  [&](int32_t percent) { ReportStagePercent(run.Work, percent); });
        // Checked again after the last modification, so a stop skips compression.
        if (StopRequested())
            throw TStopSeen{};
    });
}

void TBatchProcess::CompressStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        SetStage(run.Work, TBatchStage::Compressing);
        const auto compressionStart = std::chrono::steady_clock::now();
        Steps_.Compress(run.Document, [&](int32_t percent) { ReportStagePercent(run.Work, percent); });
        // The lock is taken only after compression, so workers compress at once and only the
        // timing sums are shared.
        std::lock_guard lock(Mutex_);
        CompressionTotalMs_ += MillisecondsSince(compressionStart);
        ++Compressions_;
        const double averageResampling = Resamplings_ > 0 ? ResamplingTotalMs_ / Resamplings_ : 0.0;
        // Compressions_ is at least 1 after the increment, so the division is defined; before any
        // resampling the resampling average passed is 0.
        State_.Shares = SharesFromAverages(averageResampling, CompressionTotalMs_ / Compressions_);
    });
}

void TBatchProcess::DeliverStage(TFileRun& run)
{
    InStage(ReadingStatusLine(run.Source, run.Result), [&] {
        SetStage(run.Work, TBatchStage::Saving);
        if (ProgressWindowNotification)
            ReportStagePercent(run.Work, 0);
        // The last stop check: a compressed result is not saved or uploaded once a stop has been
        // seen.
        if (StopRequested())
            throw TStopSeen{};
    });
    // An upload failure gets its own status line, naming only the source, since no result file is
    // written.
    const std::string statusLine = run.Options.Upload ? "Cannot upload file " + EscapedLogName(run.Source)
                                                      : SavingStatusLine(run.Source, run.Result);
    InStage(statusLine, [&] {
        if (run.Options.Upload)
            UploadResult(run);
        else
            SaveResult(run);
        // Pictures are released right after delivery; the failure and stop paths in ProcessFile
        // release them too.
        Steps_.ReleasePictures(run.Document);
        if (ProgressWindowNotification)
            ReportStagePercent(run.Work, 100);
    });
}

// Uploads chain: each starts from the identifiers the previous one received and writes back its
// own. The lock is not held during the upload itself.
void TBatchProcess::UploadResult(TFileRun& run)
{
    {
        // The identifiers the previous upload received.
        std::lock_guard lock(Mutex_);
        run.Options.SharingUserID = Options.SharingUserID;
        run.Options.GalleryID = Options.GalleryID;
    }
    Steps_.Upload(run.Document, run.Options, [&](int32_t percent) { ReportStagePercent(run.Work, percent); });
    std::lock_guard lock(Mutex_);
    Options.SharingUserID = run.Options.SharingUserID;
    Options.GalleryID = run.Options.GalleryID;
}

void TBatchProcess::SaveResult(const TFileRun& run)
{
    // A damaged source is the only copy of what could not be decoded: never replace it.
    if (!run.DataLoss.empty() && IsSameFile(run.Source, run.Result))
        throw EBatchStep(DamagedSourceKeptText(run.DataLoss));
    // Taken before writing: with results replacing their sources the source is gone after.
    const auto sourceTime = Preferences.KeepOrigDatetime ? LastWriteTime(run.Source) : std::nullopt;
    WriteResultFile(run.Result, Steps_.ResultBytes(run.Document), sourceTime);
}

// Example: if file 1 is read before file 0, NumberedFiles_ stays 0 and file 1's worker waits; once
// file 0's outcome is recorded the loop numbers 0 and then 1, and both workers wake.
std::pair<TBatchProcOptions, std::string> TBatchProcess::TakeNumbers(std::size_t index, bool read, bool readAsJpeg)
{
    std::unique_lock lock(Mutex_);
    Records_[index].Read = read;
    Records_[index].ReadAsJpeg = readAsJpeg;
    // Numbers and results go to the read files in listing order, however the workers finish
    // their reads, so the earlier of two files with one result is the one that keeps it.
    while (NumberedFiles_ < Records_.size() && Records_[NumberedFiles_].Read.has_value()) {
        const std::size_t numbered = NumberedFiles_++;
        TFileRecord& record = Records_[numbered];
        // Every file, read or not, gets the options as they stand before its own advance; only
        // read files move the numbers on.
        record.Numbered = Options;
        if (!*record.Read)
            continue;
        try {
            // A numbering failure becomes the file's naming error, raised in NameStage, and the
            // loop goes on with the next file.
            AdvanceNumbers(Options);
        } catch (const std::exception& failure) {
            record.NamingError = failure.what();
            continue;
        }
        // The claim uses the name the file will really get, with ForceJpgExt as NameStage sets it,
        // and is made in listing order, so the earlier of two files keeps a shared result name.
        if (Claims_) {
            TBatchProcOptions named = *record.Numbered;
            named.ForceJpgExt = !record.ReadAsJpeg;
            if (const auto clash = Claims_->Claim(numbered, MakeResultName(FileList_[numbered], named)))
                record.NamingError = EscapedLogName(clash->Text());  // it names files beside this one
        }
    }
    // Every waiting worker wakes and re-checks whether its own index is numbered yet, possibly by
    // another worker's call.
    NumbersGiven_.notify_all();
    NumbersGiven_.wait(lock, [&] { return NumberedFiles_ > index; });
    return {*Records_[index].Numbered, Records_[index].NamingError};
}

// Example: file 1 fails before file 0 is done; its entry waits in Records_ until file 0 finishes,
// then both join ErrorList_ in order. DoneFiles_ counts finishes in any order.
void TBatchProcess::FinishFile(std::size_t index, std::optional<std::string> errorEntry)
{
    std::lock_guard lock(Mutex_);
    Records_[index].Done = true;
    Records_[index].ErrorEntry = std::move(errorEntry);
    ++DoneFiles_;
    // Entries join the list in listing order, however the workers finish.
    while (ReportedFiles_ < Records_.size() && Records_[ReportedFiles_].Done) {
        if (Records_[ReportedFiles_].ErrorEntry)
            ErrorList_.push_back(*Records_[ReportedFiles_].ErrorEntry);
        ++ReportedFiles_;
    }
}

void TBatchProcess::TResamplingTimer::ResamplingStarts()
{
    {
        std::lock_guard lock(Batch_.Mutex_);
        // Until the first resampling has been timed, resampling and compression count half each.
        if (Batch_.Resamplings_ == 0)
            Batch_.State_.Shares = TTimeShares{0.5f, 0.5f};
    }
    if (Batch_.StopRequested())
        throw TStopSeen{};
    Batch_.SetStage(Work_, TBatchStage::Resampling);
    Start_ = std::chrono::steady_clock::now();
}

void TBatchProcess::TResamplingTimer::ResamplingEnded()
{
    std::lock_guard lock(Batch_.Mutex_);
    Batch_.ResamplingTotalMs_ += MillisecondsSince(Start_);
    ++Batch_.Resamplings_;
}

// The percent restarts at 0 for the new stage; the state shows whichever file changed stage last,
// on any worker.
void TBatchProcess::SetStage(TFileWork& work, TBatchStage stage)
{
    std::lock_guard lock(Mutex_);
    work.Stage = stage;
    work.StagePercent = 0;
    State_.CurrentIndex = static_cast<int32_t>(work.Index) + 1;
    State_.Stage = stage;
    State_.StagePercent = 0;
}

void TBatchProcess::ReportStagePercent(TFileWork& work, int32_t percent)
{
    // The lock is held through the main thread's call, so what it reads stands still.
    std::unique_lock lock(Mutex_);
    work.StagePercent = percent;
    State_.CurrentIndex = static_cast<int32_t>(work.Index) + 1;
    State_.Stage = work.Stage;
    State_.StagePercent = percent;
    if (!ProgressWindowNotification && !OwnerNotification)
        return;  // nothing on the main thread would look at the state
    MainThread_.CallSynchronously([&] {
        // The document is exposed only while the notifications run, then reset to none.
        ExposedDocument_ = work.Document;
        if (ProgressWindowNotification) {
            State_.ElapsedSeconds = ElapsedSeconds(static_cast<int64_t>(MillisecondsSince(StartTime_)));
            // Adds every size not yet summed up to the current file included: reporting index 2
            // (CurrentIndex 3) adds FileSizes_[0..2] and leaves LastSummedIndex at 3; a later
            // report for a lower index adds nothing.
            while (State_.LastSummedIndex < State_.CurrentIndex)
                State_.ProcessedSize += FileSizes_[static_cast<std::size_t>(State_.LastSummedIndex++)];
            State_.EstimatedSeconds = EstimatedSeconds(State_.TotalSize, State_.ProcessedSize, State_.ElapsedSeconds);
            work.Fraction = FileFraction(work.Stage, percent, State_.Shares);
            State_.FileFraction = work.Fraction;
            // With one worker this is the reported file's fraction on top of the files before it.
            float inWork = 0;
            for (const TFileWork* other : InWork_)
                inWork += other->Fraction;
            State_.OverallPercent = OverallPercent(DoneFiles_ + 1, State_.Count, inWork);
            ProgressWindowNotification(*this);
        }
        if (OwnerNotification)
            OwnerNotification(*this);
        ExposedDocument_ = nullptr;
    });
}

// Before withResult is set, the result names in the state are those of the previous file, left
// unchanged.
void TBatchProcess::SetNames(const std::string& sourcePath, const std::string& resultPath, bool withResult)
{
    std::lock_guard lock(Mutex_);
    State_.SourceName = std::string(FileNamePart(sourcePath));
    State_.SourceFolder = std::string(FolderPart(sourcePath));
    if (withResult) {
        State_.ResultName = std::string(FileNamePart(resultPath));
        State_.ResultFolder = std::string(FolderPart(resultPath));
    }
}

}  // namespace lumbrisk
