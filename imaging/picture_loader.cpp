#include "imaging/picture_loader.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "codec/jpeg_decoder.h"
#include "codec/jpeg_preview_scale.h"
#include "imaging/file_bytes.h"
#include "imaging/formats/reader_registry.h"
#include "imaging/pixel_helpers.h"
#include "imaging/raw_exchange_file.h"

namespace lumbrisk {

namespace {

constexpr uint8_t kBitmapFormatIndex = 1;
constexpr uint8_t kJpegFormatIndex = 2;
constexpr std::string_view kRawExchangeFormatName = "Windows Bitmap";

// An EXIF stream: its first APP1 segment opens with the EXIF identifier, letters in any case,
// and holds at least the 8 bytes that start an EXIF block.
bool HasExifSegment(const std::vector<TMarkerSegment>& markers)
{
    static constexpr std::string_view kExif = "EXIF";
    const auto app1 = std::find_if(markers.begin(), markers.end(),
                                   [](const TMarkerSegment& segment) { return segment.Code == MarkerAPP0 + 1; });
    if (app1 == markers.end() || app1->Payload.size() < 8)
        return false;
    return std::equal(kExif.begin(), kExif.end(), app1->Payload.begin(),
                      [](char letter, uint8_t byte) { return std::toupper(byte) == letter; });
}

// The one check of a picture's size against the limits, before anything is decoded.
void CheckPictureLimits(const TPictureSize& size, uint64_t memoryLimit)
{
    CheckPictureSize(size.Width, size.Height);
    CheckPictureWorkingMemory(size.Width, size.Height, memoryLimit);
}

// A JPEG shown in a preview box is decoded at the scale that fits the box. Returns the stream's
// header.
TJPEGHeader DecodeJpegPreview(std::span<const uint8_t> bytes, int32_t boxWidth, int32_t boxHeight, uint64_t memoryLimit,
                              TPicture& picture, TPictureInfo& info)
{
    TDecodeOptions options;
    TJPEGHeader header;
    TBitmap decoded;
    try {
        header = ReadJPEGHeader(bytes);
        CheckPictureLimits({header.Width, header.Height}, memoryLimit);
        options.ScaleDenominator = PreviewScaleDenominator(header.Width, header.Height, boxWidth, boxHeight);
        DecodeJPEG(bytes, options, decoded);
    } catch (const EJPEG& error) {
        throw EPictureRead(std::string("JPEG: ") + error.what());
    }
    picture.Bitmap = To24Bit(std::move(decoded));
    info.DecodeScale = static_cast<uint8_t>(options.ScaleDenominator);
    return header;
}

// A previewed JPEG that carries EXIF data is named as such.
void NameExifStream(const TJPEGHeader& header, TPictureInfo& info)
{
    if (HasExifSegment(header.Markers))
        info.SetFormatName("JPEG/EXIF compliant");
}

// What the failed reads of one file said: the first message, and the first refusal by the
// working-memory limit, which tells the user more than another reader's complaint.
struct TReadFailures {
    std::string Message;
    std::optional<EPictureTooLarge> TooLarge;
};

// One reader's attempt: the header's size against the limits, then the decode. Any failure
// (damage, limits, memory) leaves the picture empty and is noted in `failures`.
std::optional<TPicture> TryRead(const TPictureReader& reader, std::span<const uint8_t> bytes,
                                const std::string& fileName, uint64_t memoryLimit, TReadFailures& failures)
{
    try {
        CheckPictureLimits(reader.ReadSize(bytes, fileName), memoryLimit);
        TDecodedPicture decoded = reader.Read(bytes, fileName);
        return TPicture{std::move(decoded.Bitmap), &reader, decoded.BitsPerPixel};
    } catch (const EPictureTooLarge& error) {
        if (!failures.TooLarge)
            failures.TooLarge = error;
    } catch (const std::exception& error) {
        if (failures.Message.empty())
            failures.Message = error.what();
    }
    return std::nullopt;
}

std::string ExtensionOf(const std::string& fileName)
{
    return std::filesystem::path(fileName).extension().string();
}

void LoadRawExchangeFile(TPicture& picture, std::span<const uint8_t> bytes, const std::string& fileName,
                         uint64_t memoryLimit, TPictureInfo& info)
{
    CheckPictureLimits(RawExchangeSize(bytes), memoryLimit);
    picture.Bitmap = DecodeRawExchange(bytes);
    picture.Reader = FindReaderByFormatIndex(kBitmapFormatIndex);
    picture.BitsPerPixel = 24;
    std::error_code ignored;  // a file that cannot be deleted is left behind
    std::filesystem::remove(fileName, ignored);

    const TLocalTime now = ToLocalTime(std::time(nullptr));
    info.SetFileName("");
    info.FileSize = int64_t{picture.Bitmap.Width()} * picture.Bitmap.Height() * 3;
    info.Created = now;
    info.Modified = now;
}

std::optional<TPicture> SniffWithin(std::span<const uint8_t> bytes, const std::string& fileName, uint64_t memoryLimit,
                                    TReadFailures& failures)
{
    const auto head = bytes.first(std::min(bytes.size(), kContentHeadSize));
    const TPictureReader* tried[2] = {};
    for (uint8_t formatIndex : {kBitmapFormatIndex, kJpegFormatIndex}) {
        const TPictureReader* reader = FindReaderByFormatIndex(formatIndex);
        if (!reader || !reader->MatchesContent(head))
            continue;
        tried[formatIndex - 1] = reader;
        if (auto picture = TryRead(*reader, bytes, fileName, memoryLimit, failures))
            return picture;
    }
    const TPictureReader* reader = FindReaderByContent(head);
    if (!reader || reader == tried[0] || reader == tried[1])
        return std::nullopt;
    return TryRead(*reader, bytes, fileName, memoryLimit, failures);
}

}  // namespace

std::optional<TPicture> SniffPicture(std::span<const uint8_t> bytes, const std::string& fileName, uint64_t memoryLimit)
{
    TReadFailures ignored;
    return SniffWithin(bytes, fileName, memoryLimit, ignored);
}

std::optional<TPicture> SniffPicture(const std::string& fileName, uint64_t memoryLimit)
{
    TFileBytes file;
    try {
        file = TFileBytes::Read(fileName, memoryLimit);
    } catch (const std::runtime_error&) {
        return std::nullopt;  // a file that cannot be read, or not within the limit, fails every signature test
    }
    return SniffPicture(file.Bytes(), fileName, memoryLimit);
}

namespace {

// The reader by extension, then by content, and the picture's facts into info. When none reads
// the bytes, throws a limit's refusal if any read met one, else the read by extension's failure.
void ReadPictureBytes(TPicture& picture, std::span<const uint8_t> bytes, const std::string& fileName,
                      uint64_t memoryLimit, TPictureInfo& info)
{
    TReadFailures failures;
    const TPictureReader* reader = FindReaderByExtension(fileName);
    std::optional<TPicture> loaded;
    if (reader)
        loaded = TryRead(*reader, bytes, fileName, memoryLimit, failures);
    else
        failures.Message = "Unknown picture file extension (" + ExtensionOf(fileName) + ")";
    if (!loaded) {
        loaded = SniffWithin(bytes, fileName, memoryLimit, failures);
        info.Sniffed = loaded.has_value();
    }
    if (!loaded && failures.TooLarge)
        throw *failures.TooLarge;
    if (!loaded)
        throw EPictureRead(failures.Message);
    picture = std::move(*loaded);
    FillPictureInfo(picture, info);
}

}  // namespace

void LoadPicture(TPicture& picture, const TFileBytes& file, const std::string& fileName, TPictureInfo& info,
                 uint64_t memoryLimit)
{
    info = TPictureInfo{};
    info.SetFileName(fileName);
    ReadFileFacts(info);
    picture = TPicture{};
    if (IsRawExchangeFileName(fileName)) {
        LoadRawExchangeFile(picture, file.Bytes(), fileName, memoryLimit, info);
        FillPictureInfo(picture, info);
        info.SetFormatName(kRawExchangeFormatName);
        return;
    }
    ReadPictureBytes(picture, file.Bytes(), fileName, memoryLimit, info);
}

namespace {

// A preview of a file named as a JPEG decodes only at the box's scale: a full-size decode first
// would cost a camera photo half a second for pixels nobody sees. False when the file is not
// such a JPEG or does not decode; the full reading then decides. A JPEG over the limits is
// refused here.
bool LoadNamedJpegPreview(TPicture& picture, const TFileBytes& file, const std::string& fileName, TPictureInfo& info,
                          int32_t boxWidth, int32_t boxHeight, uint64_t memoryLimit)
{
    const TPictureReader* reader = FindReaderByExtension(fileName);
    if (!reader || FormatIndexOfClass(reader->ClassName()) != kJpegFormatIndex || IsRawExchangeFileName(fileName))
        return false;
    TPicture preview;
    TPictureInfo previewInfo;
    previewInfo.SetFileName(fileName);
    ReadFileFacts(previewInfo);
    TJPEGHeader header;
    try {
        preview.Reader = reader;
        header = DecodeJpegPreview(file.Bytes(), boxWidth, boxHeight, memoryLimit, preview, previewInfo);
    } catch (const EPictureRead&) {
        return false;
    }
    preview.BitsPerPixel = header.Greyscale ? 8 : 24;
    FillPictureInfo(preview, static_cast<int32_t>(header.Width), static_cast<int32_t>(header.Height), previewInfo);
    NameExifStream(header, previewInfo);
    picture = std::move(preview);
    info = std::move(previewInfo);
    return true;
}

}  // namespace

void LoadPicture(TPicture& picture, const std::string& fileName, bool preview, TPictureInfo& info, int32_t boxWidth,
                 int32_t boxHeight, uint64_t memoryLimit)
{
    const TFileBytes file = TFileBytes::Read(fileName, memoryLimit);
    if (preview && LoadNamedJpegPreview(picture, file, fileName, info, boxWidth, boxHeight, memoryLimit))
        return;
    LoadPicture(picture, file, fileName, info, memoryLimit);
    if (preview && info.FormatIndex == kJpegFormatIndex)
        NameExifStream(DecodeJpegPreview(file.Bytes(), boxWidth, boxHeight, memoryLimit, picture, info), info);
}

}  // namespace lumbrisk
