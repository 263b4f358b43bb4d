#include "batch/batch_process.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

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

// The file's stop signal inside the per-file steps.
struct TStopSeen {};

}  // namespace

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
    auto document = std::make_unique<TJPEGImage>();
    document->OptimizeCoding = Preferences.ExtraOptimization;
    document->Params.KeepJPEGDataMask = Preferences.KeepMetadataOptions;
    bool profileLoaded = false;
    try {
        MainThread_.CallSynchronously([&] { LoadProfileFile(*document, Options.ProfileFile); });
        profileLoaded = true;
    } catch (const std::exception& failure) {
        // Without its profile nothing can be processed; the run says so instead of ending with
        // an empty error list that reads as success.
        AddError(Options.ProfileFile, failure.what());
    }
    if (profileLoaded) {
        StartTime_ = std::chrono::steady_clock::now();
        for (std::size_t index = 0; index < FileList_.size(); ++index) {
            if (StopRequested())
                break;
            try {
                ProcessFile(*document, index);
            } catch (const TStopSeen&) {
                Steps_.ReleasePictures(*document);
                break;
            }
        }
    }
    ExposedDocument_ = nullptr;
    document.reset();
    Finished_.store(true);
    MainThread_.Queue([this] {
        Completed_ = true;
        if (CompletionHandler)
            CompletionHandler(*this);
    });
}

void TBatchProcess::ProcessFile(TJPEGImage& document, std::size_t index)
{
    const std::string& source = FileList_[index];
    State_.CurrentIndex = static_cast<int32_t>(index) + 1;
    Options.ForceJpgExt = true;
    std::string result = MakeResultName(source, Options);
    std::string statusLine = ReadingStatusLine(source, result);
    SetNames(source, result, false);
    SetStage(TBatchStage::Loading);
    ExposedDocument_ = nullptr;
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
        Steps_.PrepareWorkingPicture(document, [this](int32_t percent) { ReportStagePercent(percent); });
        ExposedDocument_ = &document;

        statusLine = Options.ProfileFile;
        MainThread_.CallSynchronously([&] { LoadProfileFile(document, Options.ProfileFile); });
        statusLine = ReadingStatusLine(source, result);

        const std::vector<std::string> warnings = Steps_.CheckCompressionMode(document);
        if (!warnings.empty())
            throw EBatchStep(JoinLines(warnings));

        ApplyModifications(document);
        for (const auto& overlay : document.Overlays)
            overlay->Changed = true;  // placed anew on this picture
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
            // Taken before writing: with results replacing their sources the source is gone after.
            const auto sourceTime = Preferences.KeepOrigDatetime ? LastWriteTime(source) : std::nullopt;
            WriteResultFile(result, Steps_.ResultBytes(document), sourceTime);
        }
        Steps_.ReleasePictures(document);
        if (ProgressWindowNotification)
            ReportStagePercent(100);
    } catch (const TStopSeen&) {
        throw;
    } catch (const std::exception& failure) {
        AddError(statusLine, failure.what());
        Steps_.ReleasePictures(document);
    } catch (...) {
        AddError(statusLine, "Unknown error");
        Steps_.ReleasePictures(document);
    }
}

void TBatchProcess::ApplyModifications(TJPEGImage& document)
{
    const bool lossless = document.Params.CompressionMode == cmLossless;
    const TModifyImage& modifiers = document.Modifiers;
    // Item 1 is the newest: the oldest is applied first.
    for (int32_t item = modifiers.Count(); item >= 1; --item) {
        const TModifierEntry& entry = modifiers.Item(item);
        if (lossless && entry.ModifyType != mtRotate)
            continue;
        if (!lossless && Steps_.IsResampling(document, entry)) {
            if (Resamplings_ == 0)
                State_.Shares = TTimeShares{0.5f, 0.5f};
            if (StopRequested())
                return;  // the check after the modifications ends the file
            SetStage(TBatchStage::Resampling);
            const auto resamplingStart = std::chrono::steady_clock::now();
            Steps_.ApplyModification(document, entry, false, [this](int32_t percent) { ReportStagePercent(percent); });
            ResamplingTotalMs_ += MillisecondsSince(resamplingStart);
            ++Resamplings_;
            continue;
        }
        Steps_.ApplyModification(document, entry, lossless, {});
    }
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
