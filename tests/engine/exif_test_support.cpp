#include "exif_test_support.h"

#include "codec_test_support.h"

namespace lumbrisk::exif_test {

std::string MakePayload(const Exiv2::ExifData& data, Exiv2::ByteOrder order)
{
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, order, data);
    std::string payload("Exif\0\0", 6);
    payload.append(blob.begin(), blob.end());
    return payload;
}

std::string CameraPayload(uint16_t orientation, Exiv2::ByteOrder order)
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
    std::vector<Exiv2::byte> note(300);
    for (size_t i = 0; i < note.size(); ++i)
        note[i] = static_cast<Exiv2::byte>(i * 7 + 3);
    makerNote.read(note.data(), static_cast<long>(note.size()), Exiv2::invalidByteOrder);
    data["Exif.Photo.MakerNote"].setValue(&makerNote);
    TBitmap small = codec_test::MakePhoto(16, 12, TRowOrder::BottomUp, 9);
    const std::vector<uint8_t> thumbnail = codec_test::OurEncode(
        small, codec_test::SettingsFor(small, {2, 2}, {1, 1}),
        codec_test::OptionsWith(codec_test::ScaledTable(false, 75), codec_test::ScaledTable(true, 75)));
    Exiv2::ExifThumb(data).setJpegThumbnail(thumbnail.data(), static_cast<long>(thumbnail.size()));
    return MakePayload(data, order);
}

std::map<std::string, std::string> TagValues(const std::string& payload)
{
    Exiv2::ExifData data;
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
    return codec_test::OurEncode(picture, codec_test::SettingsFor(picture, {2, 2}, {1, 1}), options);
}

TMarkerSegment Segment(int code, const std::string& payload)
{
    return {code, {payload.begin(), payload.end()}};
}

}  // namespace lumbrisk::exif_test
