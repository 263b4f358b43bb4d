/*
 * Finds the TIFF preview inside a DOS EPS binary file and hands only that slice to the TIFF
 * reader's size and decode functions. ParseEpsHeader checks the four magic bytes and reads six
 * 32-bit fields starting at byte 4. EpsTiffPreview then checks the TIFF range against the whole
 * file before slicing. MatchesContent uses the same header test on the head bytes but does not
 * compare the range with the file's length.
 */
#include "imaging/formats/eps_reader.h"

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/tiff_reader.h"

namespace lumbrisk {

namespace {

constexpr std::string_view kExtensions[] = {"eps"};

}  // namespace

std::optional<TEpsHeader> ParseEpsHeader(std::span<const uint8_t> bytes)
{
    // The size test comes first, so the magic check never reads past a short span. Thirty bytes
    // cover the magic, the six fields and the 2-byte checksum.
    if (bytes.size() < kEpsHeaderSize || bytes[0] != 0xC5 || bytes[1] != 0xD0 || bytes[2] != 0xD3 || bytes[3] != 0xC6)
        return std::nullopt;
    TByteReader source(bytes, "EPS");
    source.Seek(4);
    TEpsHeader header;
    header.PostScriptOffset = source.U32LE();
    header.PostScriptLength = source.U32LE();
    header.MetafileOffset = source.U32LE();
    header.MetafileLength = source.U32LE();
    header.TiffOffset = source.U32LE();
    header.TiffLength = source.U32LE();
    return header;  // the checksum is not checked: writers commonly leave it FFFF
}

std::span<const uint8_t> EpsTiffPreview(std::span<const uint8_t> bytes)
{
    const auto header = ParseEpsHeader(bytes);
    if (!header)
        throw EPictureRead("Not an EPS file with a binary header");
    // An offset below the header size would point into the header itself, and a zero length means
    // the writer stored no preview.
    if (header->TiffOffset < kEpsHeaderSize || header->TiffLength == 0)
        throw EPictureRead("The EPS file has no TIFF preview; PostScript pictures cannot be read");
    // The sum is taken in 64 bits, so an offset such as 0xFFFFFFF0 plus a length of 0x20 cannot
    // wrap to a small value that passes the check.
    const uint64_t end = uint64_t{header->TiffOffset} + header->TiffLength;
    if (end > bytes.size())
        throw EPictureRead("The EPS file's TIFF preview is truncated");
    return bytes.subspan(header->TiffOffset, header->TiffLength);
}

std::span<const std::string_view> TEpsReader::Extensions() const
{
    return kExtensions;
}

bool TEpsReader::MatchesContent(std::span<const uint8_t> head) const
{
    const auto header = ParseEpsHeader(head);
    return header && header->TiffOffset >= kEpsHeaderSize && header->TiffLength > 0;
}

TPictureSize TEpsReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    return TiffPictureSize(EpsTiffPreview(bytes));
}

TDecodedPicture TEpsReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    return DecodeTiff(EpsTiffPreview(bytes));
}

}  // namespace lumbrisk
