#include "imaging/formats/jpeg_reader.h"

#include <array>

#include "engine/codec/jpeg_decoder.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

std::span<const std::string_view> TJpegReader::Extensions() const
{
    static constexpr std::array<std::string_view, 4> kExtensions = {"jpg", "jpeg", "jpe", "jfif"};
    return kExtensions;
}

bool TJpegReader::MatchesContent(std::span<const uint8_t> head) const
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

TDecodedPicture TJpegReader::Read(std::span<const uint8_t> bytes, const std::string&) const
{
    try {
        const TJPEGHeader header = ReadJPEGHeader(bytes);
        CheckPictureSize(header.Width, header.Height);
        TDecodedPicture picture;
        DecodeJPEG(bytes, TDecodeOptions{}, picture.Bitmap);
        if (picture.Bitmap.PixelFormat() != TPixelFormat::pf24bit)
            picture.Bitmap = ConvertTo24Bit(picture.Bitmap);  // greyscale streams decode to 8 bits
        picture.BitsPerPixel = header.Greyscale ? 8 : 24;
        return picture;
    } catch (const EJPEG& error) {
        throw EPictureRead(std::string("JPEG: ") + error.what());
    }
}

}  // namespace lumbrisk
