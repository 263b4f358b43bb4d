// Windows bitmap reader (our own, bounds-checked): BITMAPCOREHEADER (OS/2 1.x) and
// BITMAPINFOHEADER with its V2..V5 and OS/2 2.x extensions; 1/4/8/16/24/32 bits per pixel;
// RLE4/RLE8 with their escapes clipped to the picture; BITFIELDS masks; bottom-up or top-down
// rows. The alpha of 32-bit pixels is ignored, as the platform's bitmaps did.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TBmpReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 1; }
    std::string_view ClassName() const override { return "TBitmap"; }
    std::string_view FormatName() const override { return "Windows bitmap"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
