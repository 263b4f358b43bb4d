#include "batch/document_file_steps.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/apply_modification.h"
#include "engine/compression_modes.h"
#include "engine/document_progress.h"
#include "engine/jpeg_image.h"
#include "imaging/picture_loader.h"

namespace lumbrisk {
namespace {

// The document's progress events as stage percents of the batch.
class TStagePercentObserver final : public TDocumentProgressObserver {
public:
    TStagePercentObserver(TJPEGImage& document, const TStagePercentReport& report) : Document_(document), Report_(report)
    {
        Document_.ProgressObserver = Report_ ? this : nullptr;
    }
    ~TStagePercentObserver() override { Document_.ProgressObserver = nullptr; }
    TStagePercentObserver(const TStagePercentObserver&) = delete;
    TStagePercentObserver& operator=(const TStagePercentObserver&) = delete;

    void OnDocumentProgress(TJPEGImage&, TProgressStage, int percent) override { Report_(percent); }

private:
    TJPEGImage& Document_;
    const TStagePercentReport& Report_;
};

std::vector<uint8_t> ReadSourceBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EBatchStep("Cannot open file " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EBatchStep("Cannot read file " + path);
    return bytes;
}

bool IsJPEGStream(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

bool TDocumentFileSteps::LoadSource(const std::string& sourcePath, TJPEGImage& document)
{
    std::vector<uint8_t> bytes = ReadSourceBytes(sourcePath);
    if (IsJPEGStream(bytes)) {
        // Kept as its stream: the document decodes it and takes its metadata and tables.
        document.LoadFromBytes(std::move(bytes));
        return true;
    }
    bytes = {};
    TPicture picture;
    TPictureInfo information;
    LoadPicture(picture, sourcePath, false, information, 0, 0);
    document.DecodedPicture() = std::move(picture.Bitmap);
    return false;
}

std::string TDocumentFileSteps::PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report)
{
    if (!document.HasData() || !document.DecodedPicture().Empty())
        return {};
    TStagePercentObserver observer(document, report);
    document.GetBitmap();
    return document.Warnings.FirstDataLoss();
}

std::vector<std::string> TDocumentFileSteps::CheckCompressionMode(TJPEGImage& document)
{
    return NormalizeCompressionModeForBatch(document);
}

void TDocumentFileSteps::ApplyModifications(TJPEGImage& document, TReplayObserver& observer,
                                            const TStagePercentReport& report)
{
    // Resampling is not built in yet: the walker refuses a resize item rather than skip it.
    ReplayModifications(document, document.DecodedPicture(), {}, &observer);
}

void TDocumentFileSteps::Compress(TJPEGImage& document, const TStagePercentReport& report)
{
    {
        TStagePercentObserver observer(document, report);
        document.Compress();
    }
    ReleasePictures(document);
    if (!document.HasData())
        throw EBatchStep(document.RunError.empty() ? std::string("Cannot compress the image") : document.RunError);
}

const std::vector<uint8_t>& TDocumentFileSteps::ResultBytes(TJPEGImage& document)
{
    return document.SaveToBytes();
}

void TDocumentFileSteps::ReleasePictures(TJPEGImage& document)
{
    document.SetPictureToCompress(nullptr);
    document.DecodedPicture() = TBitmap();
}

void TDocumentFileSteps::Upload(TJPEGImage& document, TBatchProcOptions& options, const TStagePercentReport& report)
{
    throw EBatchStep("Uploading is not available in this program yet");
}

}  // namespace lumbrisk
