// ZSoft Paintbrush: a 128-byte header, then run-length coded scanlines, top row first. Each
// scanline holds every plane's bytes-per-line bytes in turn. Supported layouts: one plane of
// 1, 2, 4 or 8 bits (8 bits with the 256-colour palette behind a 0x0C byte at the end),
// 2 to 4 planes of 1 bit (EGA colour from the header palette) and 3 planes of 8 bits (RGB).
// A greyscale file (palette info 2) may omit the 256-colour palette.
#include "imaging/formats/pcx_reader.h"

#include <array>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "PCX";
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteTrailerSize = 769;

bool IsKnownVersion(uint8_t version)
{
    return version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
}

// Decodes `count` bytes of the scanline stream. A run may continue into the next scanline,
// as some writers let it.
std::vector<uint8_t> DecodeScanlines(TByteReader& reader, bool runLengthCoded, size_t count)
{
    if (!runLengthCoded) {
        const std::span<const uint8_t> raw = reader.Take(count);
        return {raw.begin(), raw.end()};
    }
    std::vector<uint8_t> decoded;
    decoded.reserve(count);
    while (decoded.size() < count) {
        uint8_t value = reader.U8();
        size_t repeat = 1;
        if ((value & 0xC0) == 0xC0) {
            repeat = value & 0x3F;
            value = reader.U8();
        }
        if (repeat > count - decoded.size())
            repeat = count - decoded.size();  // a run spilling over the last scanline's padding
        decoded.insert(decoded.end(), repeat, value);
    }
    return decoded;
}

// The picture window of a header; its right and bottom edges are inclusive.
TPictureSize WindowSize(std::span<const uint8_t> header)
{
    return {int64_t{LoadU16LE(header, 8)} - LoadU16LE(header, 4) + 1,
            int64_t{LoadU16LE(header, 10)} - LoadU16LE(header, 6) + 1};
}

class TPcxReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 5; }
    std::string_view ClassName() const override { return "TPCXGraphic"; }
    std::string_view FormatName() const override { return "ZSoft Paintbrush image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 3> kExtensions{"pcx", "pcc", "scr"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        if (head.size() < 4)
            return false;
        const uint8_t bits = head[3];
        return head[0] == 0x0A && IsKnownVersion(head[1]) && head[2] <= 1 &&
               (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return WindowSize(Header(reader));
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const std::span<const uint8_t> header = Header(reader);
        const bool runLengthCoded = header[2] == 1;
        const int bitsPerPlane = header[3];
        const TPictureSize size = WindowSize(header);
        const int64_t width = size.Width;
        const int64_t height = size.Height;
        const int planes = header[65];
        const size_t bytesPerLine = LoadU16LE(header, 66);
        if (width <= 0 || height <= 0)
            reader.Fail("the picture window is empty");
        CheckPictureSize(width, height);

        const bool packedIndex = planes == 1;
        const bool planarIndex = bitsPerPlane == 1 && planes >= 2 && planes <= 4;
        const bool rgb = bitsPerPlane == 8 && planes == 3;
        if (!packedIndex && !planarIndex && !rgb)
            throw EPictureRead("Unsupported PCX layout: " + std::to_string(planes) + " planes of " +
                               std::to_string(bitsPerPlane) + " bits");
        if (int64_t(bytesPerLine) < (width * bitsPerPlane + 7) / 8)
            reader.Fail("bytes per line too small for the width");
        // A run codes at most 63 bytes in two, so a shorter file cannot hold the picture.
        const size_t lineBytes = bytesPerLine * planes;
        const uint64_t decodedSize = uint64_t(lineBytes) * uint64_t(height);
        const uint64_t minimumCoded = runLengthCoded ? (decodedSize + 62) / 63 * 2 : decodedSize;
        reader.Require(minimumCoded, "the pixel data");

        std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
        const int bitsPerPixel = bitsPerPlane * planes;
        if (bitsPerPixel == 1) {
            palette[0] = 0x000000;
            palette[1] = 0xFFFFFF;
        } else if (bitsPerPixel <= 4) {
            for (int index = 0; index < 16; ++index)
                palette[index] =
                    uint32_t{header[16 + 3 * index]} << 16 | header[17 + 3 * index] << 8 | header[18 + 3 * index];
        } else if (packedIndex) {
            const bool hasTrailer =
                bytes.size() >= kHeaderSize + kPaletteTrailerSize && bytes[bytes.size() - kPaletteTrailerSize] == 0x0C;
            // Only a file that says it is greyscale may leave the palette out; in any other
            // the missing trailer means a cut file.
            const bool greyscale = LoadU16LE(header, 68) == 2;
            if (!hasTrailer && !greyscale)
                reader.Fail("the 256-colour palette at the end is missing");
            for (int index = 0; index < 256; ++index) {
                if (hasTrailer) {
                    const size_t at = bytes.size() - kPaletteTrailerSize + 1 + 3 * index;
                    palette[index] = uint32_t{bytes[at]} << 16 | bytes[at + 1] << 8 | bytes[at + 2];
                } else {
                    palette[index] = uint32_t(index) * 0x010101;
                }
            }
        }

        const std::vector<uint8_t> lines = DecodeScanlines(reader, runLengthCoded, decodedSize);
        TDecodedPicture picture{NewPictureBitmap(width, height), bitsPerPixel};
        for (int64_t y = 0; y < height; ++y) {
            const uint8_t* line = lines.data() + y * lineBytes;
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(y));
            for (int64_t x = 0; x < width; ++x) {
                if (rgb) {
                    PutRgb(row, x, line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
                    continue;
                }
                uint32_t index = 0;
                if (packedIndex) {
                    const int64_t bit = x * bitsPerPlane;
                    index = (line[bit / 8] >> (8 - bitsPerPlane - bit % 8)) & ((1u << bitsPerPlane) - 1);
                } else {
                    for (int plane = 0; plane < planes; ++plane)
                        index |= ((line[plane * bytesPerLine + x / 8] >> (7 - x % 8)) & 1u) << plane;
                }
                const uint32_t colour = palette[index];
                PutRgb(row, x, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
            }
        }
        return picture;
    }

private:
    std::span<const uint8_t> Header(TByteReader& reader) const
    {
        const std::span<const uint8_t> header = reader.Take(kHeaderSize);
        if (!MatchesContent(header))
            reader.Fail("not a PCX header");
        return header;
    }
};

}  // namespace

const TPictureReader& PcxReader()
{
    static const TPcxReader reader;
    return reader;
}

}  // namespace lumbrisk
