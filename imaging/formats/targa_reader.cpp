// Truevision Targa: an 18-byte header, the image ID, an optional colour map, then the pixels,
// raw or run-length coded in packets that may run on into the next scanline. Types 1/9
// colour-mapped, 2/10 true colour (15/16/24/32 bits, blue first), 3/11 greyscale. Descriptor
// bit 5 puts the first stored row at the top, bit 4 the first stored column at the right;
// 32-bit pixels with alpha bits in the descriptor are composited on white.
#include "imaging/formats/targa_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "Targa";
constexpr size_t kHeaderSize = 18;

// Keeps the header fields as read; bytes 8 to 11 are not kept.
struct TTargaHeader {
    uint8_t IdLength, MapType, ImageType;
    uint16_t MapFirst, MapLength;
    uint8_t MapEntryBits;
    uint16_t Width, Height;
    uint8_t PixelBits, Descriptor;

    // Fields are read little-endian from fixed offsets, so the span must hold at least 18 bytes.
    explicit TTargaHeader(std::span<const uint8_t> bytes)
        : IdLength(bytes[0]), MapType(bytes[1]), ImageType(bytes[2]), MapFirst(LoadU16LE(bytes, 3)),
          MapLength(LoadU16LE(bytes, 5)), MapEntryBits(bytes[7]), Width(LoadU16LE(bytes, 12)),
          Height(LoadU16LE(bytes, 14)), PixelBits(bytes[16]), Descriptor(bytes[17])
    {
    }

    // The low three bits give 1 colour-mapped, 2 true colour or 3 grey; bit 3 marks run-length
    // coding, so type 10 is type 2 with runs.
    int BaseType() const { return ImageType & 7; }
    bool RunLengthCoded() const { return ImageType & 8; }

    // The plausibility test that stands in for the signature Targa lacks.
    bool Plausible() const
    {
        const bool knownType =
            ImageType == 1 || ImageType == 2 || ImageType == 3 || ImageType == 9 || ImageType == 10 || ImageType == 11;
        // Descriptor bits 6 and 7 must be clear, and the map type must be 0 or 1.
        if (!knownType || MapType > 1 || Width == 0 || Height == 0 || (Descriptor & 0xC0) != 0)
            return false;
        if (MapType == 1 && (MapLength == 0 || !IsColourDepth(MapEntryBits)))
            return false;
        switch (BaseType()) {
        case 1: return MapType == 1 && PixelBits == 8;
        case 2: return IsColourDepth(PixelBits);
        // This case is base type 3, greyscale, which is accepted only at 8 bits per pixel.
        default: return PixelBits == 8;
        }
    }

    static bool IsColourDepth(uint8_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }
};

// One stored colour (blue first) as 0x00RRGGBB with alpha in the top byte.
uint32_t ColourOf(const uint8_t* stored, int bits)
{
    if (bits == 15 || bits == 16) {
        // Packs 5 bits per channel with red highest and ignores the 16th bit, so 0x7FFF gives
        // opaque white.
        const uint32_t value = stored[0] | stored[1] << 8;
        return 0xFF000000u | uint32_t{Sample5To8((value >> 10) & 31)} << 16 |
               uint32_t{Sample5To8((value >> 5) & 31)} << 8 | Sample5To8(value & 31);
    }
    // 24-bit colours get alpha 0xFF, while 32-bit colours take it from byte 3.
    const uint32_t alpha = bits == 32 ? stored[3] : 0xFF;
    return alpha << 24 | uint32_t{stored[2]} << 16 | stored[1] << 8 | stored[0];
}

class TTargaReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 10; }
    std::string_view ClassName() const override { return "TTargaGraphic"; }
    std::string_view FormatName() const override { return "Truevision Targa image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 5> kExtensions{"tga", "vst", "vda", "win", "icb"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        return head.size() >= kHeaderSize && TTargaHeader(head).Plausible();
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const TTargaHeader header = Header(reader);
        return {header.Width, header.Height};
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const TTargaHeader header = Header(reader);
        CheckPictureSize(header.Width, header.Height);
        reader.Skip(header.IdLength);

        std::vector<uint32_t> map;
        if (header.MapType == 1) {
            // Entry bits round up to whole bytes, so 15 or 16 bits take 2 bytes and 24 bits take
            // 3.
            const int entryBytes = (header.MapEntryBits + 7) / 8;
            const std::span<const uint8_t> stored = reader.Take(size_t{header.MapLength} * entryBytes);
            // Each map entry goes through ColourOf, so map colours unpack the same way as
            // true-colour pixels.
            for (size_t index = 0; index < header.MapLength; ++index)
                map.push_back(ColourOf(stored.data() + index * entryBytes, header.MapEntryBits));
        }

        const int64_t width = header.Width;
        const int64_t height = header.Height;
        const size_t pixelCount = static_cast<size_t>(width * height);
        // Pixel bits round up the same way, giving 2 bytes for 15 bits; the Require below is only
        // a lower bound, and 1,000 run-length pixels at 3 bytes need at least 8 × 4 = 32 bytes.
        const size_t pixelBytes = (header.PixelBits + 7) / 8;
        // A packet of one header byte and one pixel codes at most 128 pixels.
        reader.Require(header.RunLengthCoded() ? (pixelCount + 127) / 128 * (1 + pixelBytes) : pixelCount * pixelBytes,
                       "the pixel data");
        // Pixels are gathered in stored order into one flat buffer first, so packets that cross
        // scanlines need no special handling.
        std::vector<uint8_t> stored(pixelCount * pixelBytes);
        if (!header.RunLengthCoded()) {
            const std::span<const uint8_t> raw = reader.Take(stored.size());
            std::copy(raw.begin(), raw.end(), stored.begin());
        } else {
            size_t filled = 0;
            while (filled < pixelCount) {
                const uint8_t packet = reader.U8();
                // For example, 0x85 repeats one pixel 6 times, and 0x05 is followed by 6 literal
                // pixels.
                const size_t count = (packet & 0x7F) + 1u;
                // This is checked before copying, so the stored buffer is never overrun.
                if (count > pixelCount - filled)
                    reader.Fail("a packet runs past the last pixel");
                uint8_t* target = stored.data() + filled * pixelBytes;
                if (packet & 0x80) {
                    const std::span<const uint8_t> pixel = reader.Take(pixelBytes);
                    for (size_t repeat = 0; repeat < count; ++repeat)
                        std::copy(pixel.begin(), pixel.end(), target + repeat * pixelBytes);
                } else {
                    const std::span<const uint8_t> pixels = reader.Take(count * pixelBytes);
                    std::copy(pixels.begin(), pixels.end(), target);
                }
                filled += count;
            }
        }

        // Alpha is honoured only for 32-bit pixels whose descriptor's low four bits are nonzero;
        // otherwise byte 3 is ignored.
        const bool alpha = header.PixelBits == 32 && (header.Descriptor & 0x0F) != 0;
        const bool topFirst = header.Descriptor & 0x20;
        const bool rightFirst = header.Descriptor & 0x10;
        TDecodedPicture picture{NewPictureBitmap(width, height), header.PixelBits};
        for (int64_t storedRow = 0; storedRow < height; ++storedRow) {
            // Without descriptor bit 5, stored row 0 lands on the bitmap's bottom scan line.
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(topFirst ? storedRow : height - 1 - storedRow));
            for (int64_t storedColumn = 0; storedColumn < width; ++storedColumn) {
                const uint8_t* pixel = stored.data() + (storedRow * width + storedColumn) * pixelBytes;
                uint32_t colour;
                switch (header.BaseType()) {
                case 1: {
                    // The stored index minus MapFirst selects the entry, so with MapFirst 16 an
                    // index of 20 gives entry 4 and an index of 10 fails.
                    const int64_t index = int64_t{pixel[0]} - header.MapFirst;
                    if (index < 0 || index >= int64_t(map.size()))
                        reader.Fail("a pixel's colour index lies outside the colour map");
                    colour = map[static_cast<size_t>(index)];
                    break;
                }
                case 2: colour = ColourOf(pixel, header.PixelBits); break;
                // The grey byte is copied into red, green and blue, so 0x80 gives 0x808080 at full
                // opacity.
                default: colour = 0xFF000000u | pixel[0] * 0x010101u;
                }
                uint8_t red = uint8_t(colour >> 16), green = uint8_t(colour >> 8), blue = uint8_t(colour);
                if (alpha) {
                    const uint8_t opacity = uint8_t(colour >> 24);
                    red = OverWhite(red, opacity);
                    green = OverWhite(green, opacity);
                    blue = OverWhite(blue, opacity);
                }
                // With descriptor bit 4 set, stored column 0 lands on the right edge.
                PutRgb(row, rightFirst ? width - 1 - storedColumn : storedColumn, red, green, blue);
            }
        }
        return picture;
    }

private:
    static TTargaHeader Header(TByteReader& reader)
    {
        const TTargaHeader header(reader.Take(kHeaderSize));
        // This is the same test MatchesContent applies, so Read refuses any header that detection
        // would reject.
        if (!header.Plausible())
            reader.Fail("the header fields do not describe a Targa picture");
        return header;
    }
};

}  // namespace

const TPictureReader& TargaReader()
{
    static const TTargaReader reader;
    return reader;
}

}  // namespace lumbrisk
