/*
 * Carries out the batch's steps for one file on a TJPEGImage. These steps read the source, decode
 * the working picture, normalize the compression mode, replay the modifications, compress and
 * serialize. They share the document's decoded picture. PrepareWorkingPicture must fill that
 * picture before ApplyModifications replays onto it. Compress frees it before ResultBytes
 * serializes. The observer attaches the stage-percent report to the document only for the scope of
 * a decode or compression.
 */
#include "batch/document_file_steps.h"

#include "batch/batch_document.h"
#include "engine/apply_modification.h"
#include "engine/compression_modes.h"
#include "engine/document_progress.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {
namespace {

// The document's progress events as stage percents of the batch.
class TStagePercentObserver final : public TDocumentProgressObserver {
public:
    // The observer registers only when the report is callable, and the destructor detaches it
    // again. This way the document never keeps a pointer to an observer that has gone out of
    // scope. The report is held by reference, so it must outlive the observer.
    TStagePercentObserver(TJPEGImage& document, const TStagePercentReport& report)
        : Document_(document), Report_(report)
    {
        Document_.SetProgressObserver(Report_ ? this : nullptr);
    }
    ~TStagePercentObserver() override { Document_.SetProgressObserver(nullptr); }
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
    return ReadSourceFile(sourcePath, document, memoryLimit);
}

std::string TDocumentFileSteps::PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report)
{
    // A document with no data, or with a picture already decoded, returns an empty warning without
    // decoding again.
    if (!document.HasData() || !document.DecodedPicture().Empty())
        return {};
    TStagePercentObserver observer(document, report);
    document.GetBitmap();
    return document.Warnings().FirstDataLoss();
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
    // Frees the pictures before the error check, so a file that fails to compress releases them
    // too.
    ReleasePictures(document);
    // A failed target search keeps the data from before it, which may be the source's stream.
    if (!document.HasData() || !document.LastRun().Error.empty())
        throw EBatchStep(document.LastRun().Error.empty() ? std::string("Cannot compress the image")
                                                          : document.LastRun().Error);
}

const std::vector<uint8_t>& TDocumentFileSteps::ResultBytes(TJPEGImage& document)
{
    return document.SaveToBytes();
}

void TDocumentFileSteps::ReleasePictures(TJPEGImage& document)
{
    document.SetPictureToCompress(nullptr);
    // Assigning an empty TBitmap drops the decoded picture.
    document.DecodedPicture() = TBitmap();
}

}  // namespace lumbrisk
