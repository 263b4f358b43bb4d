// Encapsulated PostScript reader: only DOS EPS binary files with an embedded TIFF preview.
// The 30-byte header (magic C5 D0 D3 C6, then PostScript, WMF and TIFF offset/length pairs
// and a checksum) is parsed here and the TIFF bytes go to the TIFF reader. PostScript is
// never run, so an EPS without a TIFF preview cannot be read.
#pragma once

#include <cstdint>
#include <optional>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

struct TEpsHeader {
    uint32_t PostScriptOffset = 0, PostScriptLength = 0;
    uint32_t MetafileOffset = 0, MetafileLength = 0;
    uint32_t TiffOffset = 0, TiffLength = 0;
};

constexpr size_t kEpsHeaderSize = 30;

// The header fields, or none when the bytes do not start with the DOS EPS magic.
std::optional<TEpsHeader> ParseEpsHeader(std::span<const uint8_t> bytes);

// The embedded TIFF preview's bytes; throws EPictureRead when there is none or it lies
// outside the file.
std::span<const uint8_t> EpsTiffPreview(std::span<const uint8_t> bytes);

class TEpsReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 4; }
    std::string_view ClassName() const override { return "TEPSGraphic"; }
    std::string_view FormatName() const override { return "Encapsulated PostScript image"; }
    std::span<const std::string_view> Extensions() const override;
    bool MatchesContent(std::span<const uint8_t> head) const override;
    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const override;
    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override;
};

}  // namespace lumbrisk
