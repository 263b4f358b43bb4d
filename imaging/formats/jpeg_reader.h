// JPEG reader: the codec decodes the stream (accurate IDCT, CMYK and YCCK turned into RGB).
// EXIF orientation is not applied here; the image document does that when asked.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

// Whether bytes open like a JPEG stream (SOI followed by a marker).
bool IsJpegStream(std::span<const uint8_t> bytes);

class TJpegReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 2; }
    std::string_view ClassName() const override { return "TJPEGImage"; }
    std::string_view FormatName() const override { return "JPEG Image File"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
