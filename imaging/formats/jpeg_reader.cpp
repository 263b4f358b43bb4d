/*
 * Reads JPEG files with the codec. The size comes from the header alone, and Read checks it
 * against the picture limits before it decodes the whole stream. Codec errors (EJPEG) are thrown
 * again as EPictureRead with a "JPEG: " prefix.
 */
#include "imaging/formats/jpeg_reader.h"

#include <array>

#include "codec/jpeg_decoder.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

std::span<const std::string_view> TJpegReader::Extensions() const
{
    static constexpr std::array<std::string_view, 4> kExtensions = {"jpg", "jpeg", "jpe", "jfif"};
    return kExtensions;
}

bool IsJpegStream(std::span<const uint8_t> bytes)
{
    // At least three bytes are needed: FF D8 is the start-of-image marker, and the third FF opens
    // whichever marker follows it.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool TJpegReader::MatchesContent(std::span<const uint8_t> head) const
{
    return IsJpegStream(head);
}

TPictureSize TJpegReader::ReadSize(std::span<const uint8_t> bytes, const std::string&) const
{
    try {
        const TJPEGHeader header = ReadJPEGHeader(bytes);
        return {header.Width, header.Height};
    } catch (const EJPEG& error) {
        throw EPictureRead(std::string("JPEG: ") + error.what());
    }
}

TDecodedPicture TJpegReader::Read(std::span<const uint8_t> bytes, const std::string&) const
{
    try {
        const TJPEGHeader header = ReadJPEGHeader(bytes);
        CheckPictureSize(header.Width, header.Height);
        TDecodedPicture picture;
        DecodeJPEG(bytes, TDecodeOptions{}, picture.Bitmap);
        picture.Bitmap = To24Bit(std::move(picture.Bitmap));  // greyscale streams decode to 8 bits
        // The depth reported is the stored one, so a greyscale file says 8 even though its bitmap
        // is now 24-bit.
        picture.BitsPerPixel = header.Greyscale ? 8 : 24;
        return picture;
    } catch (const EJPEG& error) {
        throw EPictureRead(std::string("JPEG: ") + error.what());
    }
}

}  // namespace lumbrisk
