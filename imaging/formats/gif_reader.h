// GIF reader on giflib, from memory: the first frame only, placed on the logical screen;
// the transparent index and the screen outside the frame show white; interlaced rows are
// put back in order. BitsPerPixel is the colour map's depth, at most 8.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TGifReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 7; }
    std::string_view ClassName() const override { return "TGIFGraphic"; }
    std::string_view FormatName() const override { return "GIF image"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
