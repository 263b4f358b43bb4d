/*
 * Builds each batch file's document: MakeBatchDocument applies the run's preferences to a fresh
 * document and lends it a worker's encoder, then ReadSourceFile fills it either with a JPEG
 * stream, decoded later, or with an already decoded picture.
 */
#include "batch/batch_document.h"

#include "engine/jpeg_image.h"
#include "imaging/file_bytes.h"
#include "imaging/formats/jpeg_reader.h"
#include "imaging/picture_info.h"
#include "bitmap/picture_limits.h"
#include "imaging/picture_loader.h"

namespace lumbrisk {

void ApplyDocumentPreferences(TJPEGImage& document, const TPrefsRecord& preferences)
{
    document.ChangeSettings()->SetMaxAttempts(preferences.ComprRatioMaxNumAppr);
    document.ChangeSettings()->SetMaxDifference(preferences.ComprRatioMaxDiff);
    document.ChangeSettings()->SetOptimizeCoding(preferences.ExtraOptimization);
    document.ChangeSettings()->Profile().KeepJPEGDataMask = preferences.KeepMetadataOptions;
}

bool ReadSourceFile(const std::string& path, TJPEGImage& document, uint64_t memoryLimit, TPictureInfo* info)
{
    // The file itself counts against the limit too: it is read whole before anything else.
    TFileBytes file = TFileBytes::Read(path, memoryLimit);
    if (IsJpegStream(file.Bytes())) {
        std::vector<uint8_t> stream(file.Bytes().begin(), file.Bytes().end());
        // The file's buffer is emptied right after the copy, so only the document's stream stays
        // held while it loads.
        file = TFileBytes();
        document.LoadFromBytes(std::move(stream));
        // Only now, with the stream loaded and its size known, is the picture weighed against the
        // limit.
        CheckPictureWorkingMemory(document.Width(), document.Height(), memoryLimit);
        return true;
    }
    // The loader weighs the picture against the limit before it decodes a pixel.
    TPicture picture;
    TPictureInfo information;
    // The picture's facts go to the caller's info when given, otherwise into a local that is then
    // dropped.
    LoadPicture(picture, file, path, info != nullptr ? *info : information, memoryLimit);
    file = TFileBytes();
    document.DecodedPicture() = std::move(picture.Bitmap);
    return false;
}

std::unique_ptr<TJPEGImage> MakeBatchDocument(const TPrefsRecord& preferences, TJPEGEncoder& encoder)
{
    auto document = std::make_unique<TJPEGImage>();
    ApplyDocumentPreferences(*document, preferences);
    document->LendEncoder(encoder);
    return document;
}

}  // namespace lumbrisk
