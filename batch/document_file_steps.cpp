#include "batch/document_file_steps.h"

#include "engine/apply_modification.h"
#include "engine/compression_modes.h"
#include "engine/document_progress.h"
#include "engine/jpeg_image.h"
#include "imaging/file_bytes.h"
#include "imaging/formats/jpeg_reader.h"
#include "imaging/picture_limits.h"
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

}  // namespace

bool TDocumentFileSteps::LoadSource(const std::string& sourcePath, TJPEGImage& document, uint64_t memoryLimit)
{
    // The file itself counts against the limit too: it is read whole before anything else.
    TFileBytes file = TFileBytes::Read(sourcePath, memoryLimit);
    if (IsJpegStream(file.Bytes())) {
        // Kept as its stream: the document decodes it and takes its metadata and tables. Its
        // header tells the size before anything is decoded.
        std::vector<uint8_t> stream(file.Bytes().begin(), file.Bytes().end());
        file = TFileBytes();
        document.LoadFromBytes(std::move(stream));
        CheckPictureWorkingMemory(document.Width(), document.Height(), memoryLimit);
        return true;
    }
    TPicture picture;
    TPictureInfo information;
    LoadPicture(picture, file, sourcePath, information);
    file = TFileBytes();
    CheckPictureWorkingMemory(picture.Bitmap.Width(), picture.Bitmap.Height(), memoryLimit);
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
    ReplayModifications(document, document.DecodedPicture(), DocumentResizeStep(report), &observer);
}

void TDocumentFileSteps::Compress(TJPEGImage& document, const TStagePercentReport& report)
{
    {
        TStagePercentObserver observer(document, report);
        document.Compress();
    }
    ReleasePictures(document);
    // A failed target search keeps the data from before it, which may be the source's stream.
    if (!document.HasData() || !document.RunError.empty())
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

}  // namespace lumbrisk
