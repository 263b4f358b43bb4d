/*
 * Builds EXIF payloads for tests and reads tags and thumbnails back out of them, using Exiv2 for
 * both directions. Each payload starts with the 6-byte "Exif\0\0" header that MakePayload adds and
 * that TagValues and Thumbnail skip. CameraData fills a camera-like tag set, and the size of its
 * maker note controls how large the payload gets, which LargeCameraPayload uses to reach a
 * requested size. PayloadWithCutFirstDirectory writes its TIFF bytes by hand with the
 * little-endian Store16 and Store32 helpers. JPEGWithSegments and Segment wrap payloads into
 * marker segments and JPEG streams.
 */
#include "exif_test_support.h"

#include "codec_test_support.h"

namespace lumbrisk::exif_test {

std::string MakePayload(const Exiv2::ExifData& data, Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    // The length argument is needed: from a plain C string the embedded NULs would cut the header
    // to four bytes.
    std::string payload("Exif\0\0", 6);
    payload.append(blob.begin(), blob.end());
    return payload;
}

namespace {

Exiv2::ExifData CameraData(uint16_t orientation, size_t makerNoteSize, bool withThumbnail)
{
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Quorvane Test Camera Works";
    data["Exif.Image.Model"] = "QT-1";
    data["Exif.Image.Orientation"] = orientation;
    data["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    data["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
    data["Exif.Image.ResolutionUnit"] = uint16_t{2};
    data["Exif.Image.DateTime"] = "2024:05:01 12:34:56";
    data["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    data["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    data["Exif.Photo.ISOSpeedRatings"] = uint16_t{200};
    data["Exif.Photo.PixelXDimension"] = uint32_t{4000};
    data["Exif.Photo.PixelYDimension"] = uint32_t{3000};
    Exiv2::DataValue makerNote(Exiv2::undefined);
    std::vector<Exiv2::byte> note(makerNoteSize);
    for (size_t i = 0; i < note.size(); ++i)
        note[i] = static_cast<Exiv2::byte>(i * 7 + 3);
    makerNote.read(note.data(), static_cast<long>(note.size()), Exiv2::invalidByteOrder);
    data["Exif.Photo.MakerNote"].setValue(&makerNote);
    if (withThumbnail) {
        // A 16×12 picture encoded 4:2:0 at quality 75 keeps the thumbnail small, leaving the maker
        // note as the main size lever.
        TBitmap small = codec_test::MakePhoto(16, 12, TRowOrder::BottomUp, 9);
        const std::vector<uint8_t> thumbnail = codec_test::OurEncode(
            small, codec_test::SettingsFor(small, {2, 2}, {1, 1}),
            codec_test::OptionsWith(codec_test::ScaledTable(false, 75), codec_test::ScaledTable(true, 75)));
        Exiv2::ExifThumb(data).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
    }
    return data;
}

void Store16(std::string& bytes, size_t at, uint16_t value)
{
    // The low byte goes first, so 0x0112 is stored as 12 01, the order the 'II' header announces.
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

void Store32(std::string& bytes, size_t at, uint32_t value)
{
    // Low half first: 0x12345678 becomes 78 56 34 12.
    Store16(bytes, at, static_cast<uint16_t>(value));
    Store16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace

std::string CameraPayload(uint16_t orientation, Exiv2::ByteOrder order)
{
    return MakePayload(CameraData(orientation, 300, true), order);
}

std::string LargeCameraPayload(uint16_t orientation, size_t payloadSize, bool withThumbnail)
{
    size_t noteSize = 300;
    std::string payload = MakePayload(CameraData(orientation, noteSize, withThumbnail));
    // The writer pads values to whole words, so a step may land one byte off; a few rounds settle.
    for (int round = 0; round < 4 && payload.size() != payloadSize; ++round) {
        // Adds the shortfall to the note: for a 5000-byte target and a first payload of 1200
        // bytes, the note grows from 300 to 4100 bytes.
        noteSize = noteSize + payloadSize - payload.size();
        payload = MakePayload(CameraData(orientation, noteSize, withThumbnail));
    }
    return payload;
}

std::string PayloadWithCutFirstDirectory(uint16_t orientation, size_t payloadSize)
{
    // Little-endian TIFF: header, the Exif directory with one UserComment, its text, and the
    // first directory (Orientation, Exif pointer) last, lacking its 4-byte next offset.
    constexpr size_t kExifDirectory = 8, kText = kExifDirectory + 2 + 12 + 4, kFixed = kText + 2 + 2 * 12;
    // Masking clears the lowest bit, so the text length is even: for payloadSize 1000, 1000 − 6 −
    // 52 = 942 bytes of text and exactly 1000 bytes in all; for 1001 the 943 drops to 942, one
    // byte short.
    const size_t textSize = (payloadSize - 6 - kFixed) & ~size_t{1};
    std::string tiff(kFixed + textSize, '\0');
    // The 'II' order mark, the magic 42 and, at offset 4, the offset of the first directory make
    // up the 8-byte TIFF header.
    tiff[0] = tiff[1] = 'I';
    Store16(tiff, 2, 42);
    const size_t firstDirectory = kText + textSize;
    Store32(tiff, 4, static_cast<uint32_t>(firstDirectory));
    Store16(tiff, kExifDirectory, 1);
    Store16(tiff, kExifDirectory + 2, 0x9286);  // UserComment, UNDEFINED
    // Each 12-byte entry holds the tag, the type (7), the count at +4 and the value offset at +8.
    // The Exif directory's own next offset at +14 stays zero from the fill.
    Store16(tiff, kExifDirectory + 4, 7);
    Store32(tiff, kExifDirectory + 6, static_cast<uint32_t>(textSize));
    Store32(tiff, kExifDirectory + 10, static_cast<uint32_t>(kText));
    // The first 8 bytes of the comment are its character-code prefix; the letters after it depend
    // on their absolute offset.
    tiff.replace(kText, 8, std::string("ASCII\0\0\0", 8));
    for (size_t i = kText + 8; i < firstDirectory; ++i)
        tiff[i] = static_cast<char>('a' + i % 26);
    Store16(tiff, firstDirectory, 2);
    Store16(tiff, firstDirectory + 2, 0x0112);  // Orientation, one SHORT
    Store16(tiff, firstDirectory + 4, 3);
    // A single SHORT fits in the entry, so the orientation is stored inline at +10 rather than
    // through an offset.
    Store32(tiff, firstDirectory + 6, 1);
    Store16(tiff, firstDirectory + 10, orientation);
    Store16(tiff, firstDirectory + 14, 0x8769);  // the Exif directory's offset, one LONG
    Store16(tiff, firstDirectory + 16, 4);
    Store32(tiff, firstDirectory + 18, 1);
    // The last entry ends at firstDirectory + 26, which equals kFixed + textSize, the last byte of
    // the string.
    Store32(tiff, firstDirectory + 22, static_cast<uint32_t>(kExifDirectory));
    return std::string("Exif\0\0", 6) + tiff;
}

std::map<std::string, std::string> TagValues(const std::string& payload)
{
    Exiv2::ExifData data;
    // Skips the 6-byte header, so the payload must hold at least those bytes. Tags that share a
    // key keep only the last value in the map.
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(payload.data() + 6),
                              static_cast<uint32_t>(payload.size() - 6));
    std::map<std::string, std::string> values;
    for (const auto& datum : data)
        values[datum.key()] = datum.toString();
    return values;
}

std::vector<uint8_t> Thumbnail(const std::string& payload)
{
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(payload.data() + 6),
                              static_cast<uint32_t>(payload.size() - 6));
    // ExifThumbC copies the thumbnail bytes out; with no thumbnail the buffer is empty, and so is
    // the vector.
    const Exiv2::DataBuf buffer = Exiv2::ExifThumbC(data).copy();
    return {buffer.pData_, buffer.pData_ + buffer.size_};
}

std::vector<uint8_t> JPEGWithSegments(const TBitmap& picture, const std::vector<TMarkerSegment>& segments,
                                      bool writeJFIF)
{
    TEncodeOptions options =
        codec_test::OptionsWith(codec_test::ScaledTable(false, 80), codec_test::ScaledTable(true, 80));
    options.Stream.WriteJFIF = writeJFIF;
    options.Stream.Markers = segments;
    // Quality-80 tables and 2×2 luma sampling against 1×1 chroma give the 4:2:0 stream.
    return codec_test::OurEncode(picture, codec_test::SettingsFor(picture, {2, 2}, {1, 1}), options);
}

TMarkerSegment Segment(int code, const std::string& payload)
{
    return {code, {payload.begin(), payload.end()}};
}

}  // namespace lumbrisk::exif_test
