/*
 * Reads a picture file for an image window. A JPEG is kept as its own document, turned when
 * auto-rotation is on, decoded once with progress reported, and its facts are filled in. For any
 * other file, only the picture left in the document is kept.
 */
#include "editor/image_source.h"

#include "batch/batch_document.h"
#include "imaging/formats/reader_registry.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

namespace {

constexpr uint8_t kJpegFormatIndex = 2;

}  // namespace

TImageSourceOptions ImageSourceOptions(const TPrefsRecord& preferences)
{
    return {preferences.AutoRotate, WorkingMemoryLimitBytes(preferences.WorkingMemoryLimit)};
}

TImageSource ReadImageSource(const std::string& fileName, const TImageSourceOptions& options,
                             TDocumentProgressObserver* progress)
{
    TImageSource source;
    auto document = std::make_unique<TJPEGImage>();
    document->ChangeSettings()->Profile().DoAutoRotate = options.AutoRotate;
    // A false return takes the non-JPEG path: the decoded picture is converted and no document is
    // kept.
    if (!ReadSourceFile(fileName, *document, options.MemoryLimit, &source.Info)) {
        source.Picture = To24Bit(std::move(document->DecodedPicture()));
        return source;
    }
    // The observer is attached only around the decode and then cleared, so the returned document
    // holds no pointer to the caller's observer.
    document->SetProgressObserver(progress);
    document->GetBitmap();
    document->SetProgressObserver(nullptr);
    source.DataLoss = document->Warnings().FirstDataLoss();

    // The depth recorded in the facts is 8 for a greyscale JPEG and 24 otherwise, even though the
    // picture itself is then converted to 24 bits.
    TPicture picture{std::move(document->DecodedPicture()), FindReaderByFormatIndex(kJpegFormatIndex),
                     document->IsGreyscale() ? 8 : 24};
    source.Info.SetFileName(fileName);
    ReadFileFacts(source.Info);
    FillPictureInfo(picture, source.Info);
    source.Picture = To24Bit(std::move(picture.Bitmap));
    source.Document = std::move(document);
    return source;
}

}  // namespace lumbrisk
