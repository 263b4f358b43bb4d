// TIFF reader on libtiff: the first page of a file held in memory, opened through
// TIFFClientOpen without copying. Contiguous 8-bit RGB and grey strips are converted straight
// into the bitmap; everything else (tiles, planar, palette, CMYK, CCITT, JPEG, 16-bit, alpha,
// other orientations) goes through libtiff's RGBA interface, alpha composited on white.
// libtiff's warnings are dropped and its errors become the EPictureRead message.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TTiffReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 3; }
    std::string_view ClassName() const override { return "TTIFFGraphic"; }
    std::string_view FormatName() const override { return "TIFF image"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

// The size and the decode of the first page of the TIFF bytes; shared with the EPS reader's
// preview.
TPictureSize TiffPictureSize(std::span<const uint8_t> bytes);
TDecodedPicture DecodeTiff(std::span<const uint8_t> bytes);

}  // namespace lumbrisk
