// PNG reader on libpng, from memory: every colour type and depth (palette, grey below 8
// bits, 16-bit scaled with rounding), tRNS, Adam7 interlacing; alpha is composited on white.
// libpng leaves by longjmp, so the calls into it sit in small seam functions that hold no
// C++ objects; the reader turns their failure into EPictureRead with libpng's message.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TPngReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 8; }
    std::string_view ClassName() const override { return "TPNGGraphic"; }
    std::string_view FormatName() const override { return "Portable network graphic image"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
