#include "editor/image_source.h"

#include "imaging/file_bytes.h"
#include "imaging/formats/jpeg_reader.h"
#include "imaging/formats/reader_registry.h"
#include "imaging/picture_limits.h"
#include "imaging/picture_loader.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

namespace {

constexpr uint8_t kJpegFormatIndex = 2;

}  // namespace

TImageSourceOptions ImageSourceOptions(const TPrefsRecord& preferences)
{
    return {preferences.AutoRotate, static_cast<uint64_t>(preferences.WorkingMemoryLimit)};
}

TImageSource ReadImageSource(const std::string& fileName, const TImageSourceOptions& options,
                             TDocumentProgressObserver* progress)
{
    TImageSource source;
    TFileBytes file = TFileBytes::Read(fileName, options.MemoryLimit);
    if (!IsJpegStream(file.Bytes())) {
        TPicture picture;
        LoadPicture(picture, file, fileName, source.Info);
        CheckPictureWorkingMemory(picture.Bitmap.Width(), picture.Bitmap.Height(), options.MemoryLimit);
        source.Picture = To24Bit(std::move(picture.Bitmap));
        return source;
    }
    auto document = std::make_unique<TJPEGImage>();
    document->Params.DoAutoRotate = options.AutoRotate;
    document->LoadFromBytes(std::vector<uint8_t>(file.Bytes().begin(), file.Bytes().end()));
    file = TFileBytes();
    CheckPictureWorkingMemory(document->Width(), document->Height(), options.MemoryLimit);
    document->ProgressObserver = progress;
    document->GetBitmap();
    document->ProgressObserver = nullptr;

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
