// Portable pixmap, greymap and bitmap reader (our own, bounds-checked): P1..P6, comments
// anywhere in the header, maxval 1..65535 scaled to 0..255 with rounding, P4 rows padded to a
// byte. Only the first picture of a file is read.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TPnmReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 13; }
    std::string_view ClassName() const override { return "TPPMGraphic"; }
    std::string_view FormatName() const override { return "Portable pixel/gray map image"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
