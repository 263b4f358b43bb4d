#include "batch/document_file_steps.h"

#include "engine/jpeg_image.h"

namespace lumbrisk {

bool TDocumentFileSteps::LoadSource(const std::string& sourcePath, TJPEGImage& document)
{
    throw EBatchStep("Cannot read " + sourcePath + ": no picture reader is built into this program yet");
}

void TDocumentFileSteps::PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report)
{
}

std::vector<std::string> TDocumentFileSteps::CheckCompressionMode(TJPEGImage& document)
{
    return {};
}

bool TDocumentFileSteps::IsResampling(const TJPEGImage& document, const TModifierEntry& entry)
{
    return false;
}

void TDocumentFileSteps::ApplyModification(TJPEGImage& document, const TModifierEntry& entry, bool lossless,
                                           const TStagePercentReport& report)
{
}

void TDocumentFileSteps::Compress(TJPEGImage& document, const TStagePercentReport& report)
{
    throw EBatchStep("Cannot compress: no JPEG encoder is built into this program yet");
}

const std::vector<uint8_t>& TDocumentFileSteps::ResultBytes(TJPEGImage& document)
{
    throw EBatchStep("No compressed result");
}

void TDocumentFileSteps::ReleasePictures(TJPEGImage& document)
{
    document.SetPictureToCompress(nullptr);
    Picture_ = TBitmap();
}

void TDocumentFileSteps::Upload(TJPEGImage& document, TBatchProcOptions& options, const TStagePercentReport& report)
{
    throw EBatchStep("Uploading is not available in this program yet");
}

}  // namespace lumbrisk
