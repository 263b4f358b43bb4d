#include "batch/batch_process.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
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

constexpr const char* kLineEnd = "\r\n";

std::string ReadingStatusLine(const std::string& source, const std::string& result)
{
    return EscapedLogName(source) + "  [ --> " + EscapedLogName(result) + "]";
}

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

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : kLineEnd) + line;
    return text;
}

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
    Thread_ = std::thread([this] { Run(); });
}

void TBatchProcess::WaitServing(TMainThreadQueue& queue)
{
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
        ErrorList_.push_back(ErrorEntry(EscapedLogName(Options.ProfileFile), failure.what(), {&Options.ProfileFile, 1}));
    }
    if (profileLoaded && !FileList_.empty()) {
        OverlayPictures_ = std::make_unique<TOverlayPictures>(MemoryLimit());
        if (!Options.Upload)
            Claims_.emplace(FileList_, ResultsMayReplaceSources);
        StartTime_ = std::chrono::steady_clock::now();
        const int32_t workers =
            BatchWorkerCount(WorkerCount, FileList_.size(), Options.Upload, MachineWorkerLimits(MemoryLimit()));
        std::vector<std::thread> others;
        for (int32_t worker = 1; worker < workers; ++worker)
            others.emplace_back([this] { WorkerLoop(); });
        WorkerLoop();
        for (std::thread& other : others)
            other.join();
    }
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
    while (!StopRequested()) {
        TFileWork work;
        {
            std::lock_guard lock(Mutex_);
            if (NextFile_ >= FileList_.size())
                return;
            work.Index = NextFile_++;
            InWork_.push_back(&work);
        }
        const auto document = MakeBatchDocument(Preferences, encoder);
        document->ChangeSettings()->Profile().DoAutoRotate = ProfileAutoRotate_;
        document->OverlayPictures = OverlayPictures_.get();
        const bool goOn = ProcessFile(*document, work);
        {
            std::lock_guard lock(Mutex_);
            InWork_.erase(std::find(InWork_.begin(), InWork_.end(), &work));
        }
        if (!goOn)
            return;
    }
}

bool TBatchProcess::ProcessFile(TJPEGImage& document, TFileWork& work)
{
    const std::size_t index = work.Index;
    const std::string& source = FileList_[index];
    TBatchProcOptions options;
    {
        std::lock_guard lock(Mutex_);
        options = Options;
    }
    options.ForceJpgExt = true;
    std::string result = MakeResultName(source, options);
    std::string statusLine = ReadingStatusLine(source, result);
    const uint64_t memoryLimit = MemoryLimit();
    bool readRecorded = false;
    try {
        SetNames(source, result, false);
        SetStage(work, TBatchStage::Loading);
        if (ProgressWindowNotification)
            ReportStagePercent(work, 0);
        bool readAsJpeg = false;
        try {
            readAsJpeg = Steps_.LoadSource(source, document, memoryLimit);
        } catch (...) {
            // Named with the numbers it would have had, as when the files run one by one.
            readRecorded = true;
            options = TakeNumbers(index, false).first;
            options.ForceJpgExt = true;
            statusLine = ReadingStatusLine(source, MakeResultName(source, options));
            throw;
        }
        readRecorded = true;
        std::string namingError;
        std::tie(options, namingError) = TakeNumbers(index, true, readAsJpeg);
        options.ForceJpgExt = !readAsJpeg;
        result = MakeResultName(source, options);
        statusLine = ReadingStatusLine(source, result);
        if (!namingError.empty())
            throw EBatchStep(namingError);
        SetNames(source, result, true);
        work.Document = &document;
        if (ProgressWindowNotification)
            ReportStagePercent(work, 100);

        SetStage(work, TBatchStage::Decompressing);
        const std::string dataLoss =
            Steps_.PrepareWorkingPicture(document, [&](int32_t percent) { ReportStagePercent(work, percent); });

        statusLine = EscapedLogName(Options.ProfileFile);
        MainThread_.CallSynchronously([&] { Profile_->ApplyTo(document); });
        statusLine = ReadingStatusLine(source, result);

        const std::vector<std::string> warnings = Steps_.CheckCompressionMode(document);
        if (!warnings.empty())
            throw EBatchStep(JoinLines(warnings));

        TResamplingTimer resampling(*this, work);
        Steps_.ApplyModifications(document, resampling, [&](int32_t percent) { ReportStagePercent(work, percent); });
        if (StopRequested())
            throw TStopSeen{};

        SetStage(work, TBatchStage::Compressing);
        const auto compressionStart = std::chrono::steady_clock::now();
        Steps_.Compress(document, [&](int32_t percent) { ReportStagePercent(work, percent); });
        {
            std::lock_guard lock(Mutex_);
            CompressionTotalMs_ += MillisecondsSince(compressionStart);
            ++Compressions_;
            const double averageResampling = Resamplings_ > 0 ? ResamplingTotalMs_ / Resamplings_ : 0.0;
            State_.Shares = SharesFromAverages(averageResampling, CompressionTotalMs_ / Compressions_);
        }

        SetStage(work, TBatchStage::Saving);
        if (ProgressWindowNotification)
            ReportStagePercent(work, 0);
        if (StopRequested())
            throw TStopSeen{};
        if (options.Upload) {
            statusLine = "Cannot upload file " + EscapedLogName(source);
            {
                // The identifiers the previous upload received.
                std::lock_guard lock(Mutex_);
                options.SharingUserID = Options.SharingUserID;
                options.GalleryID = Options.GalleryID;
            }
            Steps_.Upload(document, options, [&](int32_t percent) { ReportStagePercent(work, percent); });
            std::lock_guard lock(Mutex_);
            Options.SharingUserID = options.SharingUserID;
            Options.GalleryID = options.GalleryID;
        } else {
            statusLine = SavingStatusLine(source, result);
            // A damaged source is the only copy of what could not be decoded: never replace it.
            if (!dataLoss.empty() && IsSameFile(source, result))
                throw EBatchStep(DamagedSourceKeptText(dataLoss));
            // Taken before writing: with results replacing their sources the source is gone after.
            const auto sourceTime = Preferences.KeepOrigDatetime ? LastWriteTime(source) : std::nullopt;
            WriteResultFile(result, Steps_.ResultBytes(document), sourceTime);
        }
        Steps_.ReleasePictures(document);
        if (ProgressWindowNotification)
            ReportStagePercent(work, 100);
    } catch (const TStopSeen&) {
        Steps_.ReleasePictures(document);
        FinishFile(index, std::nullopt);
        return false;
    } catch (const std::exception& failure) {
        if (!readRecorded)
            TakeNumbers(index, false);
        Steps_.ReleasePictures(document);
        const std::string names[] = {source, result, std::string(FolderPart(result)), Options.ProfileFile};
        FinishFile(index, ErrorEntry(statusLine, failure.what(), names));
        return true;
    } catch (...) {
        if (!readRecorded)
            TakeNumbers(index, false);
        Steps_.ReleasePictures(document);
        FinishFile(index, statusLine + kLineEnd + "Unknown error" + kLineEnd);
        return true;
    }
    FinishFile(index, std::nullopt);
    return true;
}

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
        record.Numbered = Options;
        if (!*record.Read)
            continue;
        try {
            AdvanceNumbers(Options);
        } catch (const std::exception& failure) {
            record.NamingError = failure.what();
            continue;
        }
        if (Claims_) {
            TBatchProcOptions named = *record.Numbered;
            named.ForceJpgExt = !record.ReadAsJpeg;
            if (const auto clash = Claims_->Claim(numbered, MakeResultName(FileList_[numbered], named)))
                record.NamingError = EscapedLogName(clash->Text());  // it names files beside this one
        }
    }
    NumbersGiven_.notify_all();
    NumbersGiven_.wait(lock, [&] { return NumberedFiles_ > index; });
    return {*Records_[index].Numbered, Records_[index].NamingError};
}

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
        ExposedDocument_ = work.Document;
        if (ProgressWindowNotification) {
            State_.ElapsedSeconds = ElapsedSeconds(static_cast<int64_t>(MillisecondsSince(StartTime_)));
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
