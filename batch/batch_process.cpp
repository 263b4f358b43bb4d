#include "batch/batch_process.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "batch/batch_document.h"
#include "batch/result_file.h"
#include "common/path_names.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"

namespace lumbrisk {
namespace {

constexpr const char* kLineEnd = "\r\n";

std::string ReadingStatusLine(const std::string& source, const std::string& result)
{
    return source + "  [ --> " + result + "]";
}

std::string SavingStatusLine(const std::string& source, const std::string& result)
{
    return "[" + source + " --> ]  " + result;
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

// True when both names lead to one existing file, however they are spelled.
bool IsSameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return std::filesystem::equivalent(first, second, error) && !error;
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
        // Read once up front so a profile that cannot be read ends the run before any file.
        TJPEGEncoder unused;
        const auto document = MakeBatchDocument(Preferences, unused);
        MainThread_.CallSynchronously([&] { LoadProfileFile(*document, Options.ProfileFile); });
        profileLoaded = true;
    } catch (const std::exception& failure) {
        // Without its profile nothing can be processed; the run says so instead of ending with
        // an empty error list that reads as success.
        AddError(Options.ProfileFile, failure.what());
    }
    if (profileLoaded) {
        StartTime_ = std::chrono::steady_clock::now();
        TJPEGEncoder encoder;  // its buffers serve every file's document in turn
        for (std::size_t index = 0; index < FileList_.size(); ++index) {
            if (StopRequested())
                break;
            const auto document = MakeBatchDocument(Preferences, encoder);
            const bool stopped = !ProcessFile(*document, index);
            ExposedDocument_ = nullptr;
            if (stopped)
                break;
        }
    }
    Finished_.store(true);
    MainThread_.Queue([this] {
        Completed_ = true;
        if (CompletionHandler)
            CompletionHandler(*this);
    });
}

bool TBatchProcess::ProcessFile(TJPEGImage& document, std::size_t index)
{
    const std::string& source = FileList_[index];
    State_.CurrentIndex = static_cast<int32_t>(index) + 1;
    Options.ForceJpgExt = true;
    std::string result = MakeResultName(source, Options);
    std::string statusLine = ReadingStatusLine(source, result);
    SetNames(source, result, false);
    SetStage(TBatchStage::Loading);
    if (ProgressWindowNotification)
        ReportStagePercent(0);
    try {
        const bool readAsJpeg = Steps_.LoadSource(source, document);
        Options.ForceJpgExt = !readAsJpeg;
        result = MakeResultName(source, Options);
        statusLine = ReadingStatusLine(source, result);
        AdvanceNumbers(Options);
        SetNames(source, result, true);
        if (ProgressWindowNotification)
            ReportStagePercent(100);

        SetStage(TBatchStage::Decompressing);
        const std::string dataLoss =
            Steps_.PrepareWorkingPicture(document, [this](int32_t percent) { ReportStagePercent(percent); });
        ExposedDocument_ = &document;

        statusLine = Options.ProfileFile;
        MainThread_.CallSynchronously([&] { LoadProfileFile(document, Options.ProfileFile); });
        statusLine = ReadingStatusLine(source, result);

        const std::vector<std::string> warnings = Steps_.CheckCompressionMode(document);
        if (!warnings.empty())
            throw EBatchStep(JoinLines(warnings));

        TResamplingTimer resampling(*this);
        Steps_.ApplyModifications(document, resampling, [this](int32_t percent) { ReportStagePercent(percent); });
        if (StopRequested())
            throw TStopSeen{};

        SetStage(TBatchStage::Compressing);
        const auto compressionStart = std::chrono::steady_clock::now();
        Steps_.Compress(document, [this](int32_t percent) { ReportStagePercent(percent); });
        CompressionTotalMs_ += MillisecondsSince(compressionStart);
        ++Compressions_;
        const double averageResampling = Resamplings_ > 0 ? ResamplingTotalMs_ / Resamplings_ : 0.0;
        State_.Shares = SharesFromAverages(averageResampling, CompressionTotalMs_ / Compressions_);

        SetStage(TBatchStage::Saving);
        if (ProgressWindowNotification)
            ReportStagePercent(0);
        if (StopRequested())
            throw TStopSeen{};
        if (Options.Upload) {
            statusLine = "Cannot upload file " + source;
            Steps_.Upload(document, Options, [this](int32_t percent) { ReportStagePercent(percent); });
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
            ReportStagePercent(100);
    } catch (const TStopSeen&) {
        Steps_.ReleasePictures(document);
        return false;
    } catch (const std::exception& failure) {
        AddError(statusLine, failure.what());
        Steps_.ReleasePictures(document);
    } catch (...) {
        AddError(statusLine, "Unknown error");
        Steps_.ReleasePictures(document);
    }
    return true;
}

void TBatchProcess::TResamplingTimer::ResamplingStarts()
{
    if (Batch_.Resamplings_ == 0)
        Batch_.State_.Shares = TTimeShares{0.5f, 0.5f};
    if (Batch_.StopRequested())
        throw TStopSeen{};
    Batch_.SetStage(TBatchStage::Resampling);
    Start_ = std::chrono::steady_clock::now();
}

void TBatchProcess::TResamplingTimer::ResamplingEnded()
{
    Batch_.ResamplingTotalMs_ += MillisecondsSince(Start_);
    ++Batch_.Resamplings_;
}

void TBatchProcess::SetStage(TBatchStage stage)
{
    State_.Stage = stage;
    State_.StagePercent = 0;
}

void TBatchProcess::ReportStagePercent(int32_t percent)
{
    State_.StagePercent = percent;
    ProgressUpdate();
}

void TBatchProcess::ProgressUpdate()
{
    if (!ProgressWindowNotification && !OwnerNotification)
        return;  // nothing on the main thread would look at the state
    MainThread_.CallSynchronously([this] {
        if (ProgressWindowNotification) {
            State_.ElapsedSeconds = ElapsedSeconds(static_cast<int64_t>(MillisecondsSince(StartTime_)));
            while (State_.LastSummedIndex < State_.CurrentIndex)
                State_.ProcessedSize += FileSizes_[static_cast<std::size_t>(State_.LastSummedIndex++)];
            State_.EstimatedSeconds = EstimatedSeconds(State_.TotalSize, State_.ProcessedSize, State_.ElapsedSeconds);
            State_.FileFraction = FileFraction(State_.Stage, State_.StagePercent, State_.Shares);
            State_.OverallPercent = OverallPercent(State_.CurrentIndex, State_.Count, State_.FileFraction);
            ProgressWindowNotification(*this);
        }
        if (OwnerNotification)
            OwnerNotification(*this);
    });
}

void TBatchProcess::AddError(const std::string& statusLine, const std::string& message)
{
    ErrorList_.push_back(statusLine + kLineEnd + message + kLineEnd);
}

void TBatchProcess::SetNames(const std::string& sourcePath, const std::string& resultPath, bool withResult)
{
    State_.SourceName = std::string(FileNamePart(sourcePath));
    State_.SourceFolder = std::string(FolderPart(sourcePath));
    if (withResult) {
        State_.ResultName = std::string(FileNamePart(resultPath));
        State_.ResultFolder = std::string(FolderPart(resultPath));
    }
}

}  // namespace lumbrisk
