#include "batch/batch_document.h"

#include "engine/jpeg_image.h"

namespace lumbrisk {

void ApplyDocumentPreferences(TJPEGImage& document, const TPrefsRecord& preferences)
{
    document.MaxAttempts = preferences.ComprRatioMaxNumAppr;
    document.MaxDifference = preferences.ComprRatioMaxDiff;
    document.OptimizeCoding = preferences.ExtraOptimization;
    document.Params.KeepJPEGDataMask = preferences.KeepMetadataOptions;
}

std::unique_ptr<TJPEGImage> MakeBatchDocument(const TPrefsRecord& preferences, TJPEGEncoder& encoder)
{
    auto document = std::make_unique<TJPEGImage>();
    ApplyDocumentPreferences(*document, preferences);
    document->LendEncoder(encoder);
    return document;
}

}  // namespace lumbrisk
