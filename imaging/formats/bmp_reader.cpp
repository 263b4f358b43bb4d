/*
 * Decodes Windows bitmaps into a top-down 24-bit bitmap whose pixels are stored blue, green, red.
 * Read takes the pixel-data offset from byte 10 of the file header and parses the info header that
 * starts at byte 14. It then reads the palette that follows the header and checks that depth and
 * compression fit together. Before allocating, it checks that enough pixel data is present. It
 * then decodes uncompressed rows or an RLE4/RLE8 stream. Positive heights mean rows are stored
 * bottom-up; they are flipped while decoding. ReadSize parses the headers only.
 */
#include "imaging/formats/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "imaging/formats/byte_reader.h"

namespace lumbrisk {

namespace {

constexpr std::string_view kExtensions[] = {"bmp", "rle", "dib"};

// These are values of the info header's compression field. Read refuses any other value unless
// masks were read.
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;
constexpr uint32_t kCompressionAlphaBitfields = 6;

struct TBmpHeader {
    int64_t Width = 0;
    int64_t Height = 0;  // negative: rows stored top-down
    uint32_t BitCount = 0;
    uint32_t Compression = kCompressionRgb;
    uint32_t ColorsUsed = 0;
    std::array<uint32_t, 3> Masks{};  // red, green, blue
    bool HasMasks = false;
    bool CorePalette = false;  // palette entries of 3 bytes instead of 4
};

// One colour channel of a BITFIELDS pixel: extract by mask and scale to 0..255, rounded.
struct TChannelMask {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Maximum = 0;

    // Shift is the mask's lowest set bit and Maximum its value shifted down. For mask 0x7C00,
    // shift is 10 and maximum is 31. A zero mask makes Extract return 0.
    explicit TChannelMask(uint32_t mask)
        : Mask(mask), Shift(mask ? std::countr_zero(mask) : 0), Maximum(mask ? mask >> Shift : 0)
    {
    }

    uint8_t Extract(uint32_t pixel) const
    {
        if (Maximum == 0)
            return 0;
        const uint64_t value = (pixel & Mask) >> Shift;
        // This rounds to the nearest level. A 5-bit value of 16 gives (4080 + 15) / 31 = 132, and
        // 31 gives 255.
        return static_cast<uint8_t>((value * 255 + Maximum / 2) / Maximum);
    }
};

TBmpHeader ReadHeaders(TByteReader& source)
{
    TBmpHeader header;
    const uint32_t headerSize = source.U32LE();
    // headerStart is where the info header begins, counting its own size field.
    const size_t headerStart = source.Position() - 4;
    // The 12-byte core header has 16-bit unsigned sizes, so its height is never negative and rows
    // are bottom-up. It has no compression field, and its palette entries are 3 bytes.
    if (headerSize == 12) {
        header.Width = source.U16LE();
        header.Height = source.U16LE();
        source.U16LE();  // planes
        header.BitCount = source.U16LE();
        header.CorePalette = true;
        return header;
    }
    if (headerSize < 40 || headerSize > 1024)
        throw EPictureRead("Unsupported bitmap header size " + std::to_string(headerSize));
    header.Width = source.I32LE();
    header.Height = source.I32LE();
    source.U16LE();  // planes
    header.BitCount = source.U16LE();
    header.Compression = source.U32LE();
    // Skips three 32-bit fields: image size and the two resolutions.
    source.Skip(12);  // image size, resolution
    header.ColorsUsed = source.U32LE();
    source.U32LE();  // important colours
    if (header.Compression == kCompressionBitfields || header.Compression == kCompressionAlphaBitfields) {
        // The masks are part of V2..V5 headers and follow a plain 40-byte header.
        if (headerSize == 64)
            throw EPictureRead("OS/2 Huffman-coded bitmaps are not supported");
        // The three masks sit right after the first 40 bytes, whatever the header size.
        source.Seek(headerStart + 40);
        for (uint32_t& mask : header.Masks)
            mask = source.U32LE();
        header.HasMasks = true;
        const size_t masksEnd = headerStart + 40 + (header.Compression == kCompressionAlphaBitfields ? 16 : 12);
        // With a 40-byte header the masks come after it, so the palette starts past them. With a
        // header at file offset 14, compression 3 puts the palette at 14 + 40 + 12 = 66. Larger
        // headers contain the masks, so the palette starts at the header's end.
        source.Seek(std::max<size_t>(headerStart + headerSize, headerSize == 40 ? masksEnd : 0));
        return header;
    }
    // Unread header bytes are skipped so the palette is read from the right place.
    source.Seek(headerStart + headerSize);
    return header;
}

void ReadPalette(TByteReader& source, const TBmpHeader& header, std::array<uint32_t, 256>& palette)
{
    palette.fill(0);  // indices beyond the stored palette show black
    // Read locates pixel data through the file's offset, not through the reader's position, so no
    // palette is read here for deeper pixels.
    if (header.BitCount > 8)
        return;
    const uint32_t fullCount = 1u << header.BitCount;
    // Zero means the full 2^bits entries, so 16 for 4 bits. A stored count is capped at 256.
    const uint32_t count = header.ColorsUsed == 0 ? fullCount : std::min<uint32_t>(header.ColorsUsed, 256);
    const uint32_t entrySize = header.CorePalette ? 3 : 4;
    for (uint32_t index = 0; index < count; ++index) {
        const auto entry = source.Take(entrySize);
        palette[index] = uint32_t{entry[0]} | (uint32_t{entry[1]} << 8) | (uint32_t{entry[2]} << 16);  // B, G, R
    }
}

// Writes the packed palette value back as blue, green, red bytes.
void PutColor(uint8_t* pixel, uint32_t blueGreenRed)
{
    pixel[0] = static_cast<uint8_t>(blueGreenRed);
    pixel[1] = static_cast<uint8_t>(blueGreenRed >> 8);
    pixel[2] = static_cast<uint8_t>(blueGreenRed >> 16);
}

void DecodeUncompressed(std::span<const uint8_t> data, const TBmpHeader& header,
                        const std::array<uint32_t, 256>& palette, TBitmap& bitmap)
{
    const int32_t width = bitmap.Width();
    const int32_t height = bitmap.Height();
    // Each row is padded to 4 bytes. A width of 3 at 24 bits gives 72 bits, which is 12 bytes per
    // row.
    const uint64_t stride = (static_cast<uint64_t>(width) * header.BitCount + 31) / 32 * 4;

    std::array<uint32_t, 3> masks = header.Masks;
    // Without stored masks, 16-bit pixels use 5 bits per channel and 32-bit pixels 8 bits. 24-bit
    // pixels ignore masks.
    if (!header.HasMasks) {
        if (header.BitCount == 16)
            masks = {0x7C00, 0x03E0, 0x001F};
        else
            masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    const TChannelMask red(masks[0]), green(masks[1]), blue(masks[2]);
    const bool bottomUp = header.Height > 0;

    for (int32_t storedRow = 0; storedRow < height; ++storedRow) {
        const uint8_t* source = data.data() + stride * storedRow;
        uint8_t* target = bitmap.ScanLine(bottomUp ? height - 1 - storedRow : storedRow);
        switch (header.BitCount) {
        case 1:
        case 4:
        case 8: {
            const uint32_t bits = header.BitCount;
            const uint32_t perByte = 8 / bits;
            const uint32_t valueMask = (1u << bits) - 1;
            for (int32_t x = 0; x < width; ++x) {
                // The leftmost pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1
                // by 0.
                const uint32_t shift = 8 - bits * (x % perByte + 1);
                PutColor(target + 3 * x, palette[(source[x / perByte] >> shift) & valueMask]);
            }
            break;
        }
        case 16:
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t pixel = source[2 * x] | (source[2 * x + 1] << 8);
                target[3 * x] = blue.Extract(pixel);
                target[3 * x + 1] = green.Extract(pixel);
                target[3 * x + 2] = red.Extract(pixel);
            }
            break;
        // 24-bit pixels are already in blue, green, red order and are copied as they are.
        case 24: std::copy_n(source, 3 * static_cast<size_t>(width), target); break;
        case 32:
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = source + 4 * x;
                const uint32_t pixel =
                    uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
                target[3 * x] = blue.Extract(pixel);
                target[3 * x + 1] = green.Extract(pixel);
                target[3 * x + 2] = red.Extract(pixel);
            }
            break;
        }
    }
}

// RLE4/RLE8: runs, end of line, end of bitmap, delta moves and absolute runs. Pixels that fall
// outside the picture are dropped; pixels never written keep palette entry 0. Every step
// consumes input, so the loop ends with the data.
void DecodeRunLength(std::span<const uint8_t> data, const TBmpHeader& header, const std::array<uint32_t, 256>& palette,
                     TBitmap& bitmap)
{
    const int64_t width = bitmap.Width();
    const int64_t height = bitmap.Height();
    const bool four = header.Compression == kCompressionRle4;
    const bool bottomUp = header.Height > 0;
    // Indices start at 0, so pixels the stream never writes show palette entry 0.
    std::vector<uint8_t> indices(static_cast<size_t>(width * height), 0);
    TByteReader source(data, "BMP");
    int64_t x = 0;
    int64_t row = 0;  // stored row
    // put still advances x past the right edge, so later pixels in the row stay out of place
    // rather than wrapping.
    auto put = [&](uint8_t index) {
        if (x < width && row < height)
            indices[static_cast<size_t>(row * width + x)] = index;
        ++x;
    };
    while (row < height) {
        if (source.Remaining() < 2)
            throw EPictureRead("The bitmap's compressed data is truncated");
        const uint8_t count = source.U8();
        const uint8_t value = source.U8();
        if (count > 0) {
            // A run stops at the row's end; the rest of it is dropped, not wrapped to the next
            // row.
            for (int i = 0; i < count && x < width; ++i)
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            // A delta moves right and down in stored rows. put drops anything it moves past an
            // edge, and a move below the last row ends the loop.
            x += source.U8();
            row += source.U8();
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            // An RLE4 run of 5 pixels takes 3 bytes, plus one pad byte to reach an even count.
            const size_t byteCount = four ? (value + 1u) / 2 : value;
            const auto run = source.Take(byteCount);
            // A missing final pad byte at the end of the data is tolerated rather than failing.
            source.Skip(std::min<size_t>(byteCount & 1, source.Remaining()));
            for (int i = 0; i < value && x < width; ++i)
                put(four ? ((i & 1) ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
        }
    }
    // Indices become colours here, with bottom-up rows flipped.
    for (int64_t storedRow = 0; storedRow < height; ++storedRow) {
        const uint8_t* indexRow = indices.data() + storedRow * width;
        uint8_t* target = bitmap.ScanLine(static_cast<int32_t>(bottomUp ? height - 1 - storedRow : storedRow));
        for (int64_t column = 0; column < width; ++column)
            PutColor(target + 3 * column, palette[indexRow[column]]);
    }
}

}  // namespace

std::span<const std::string_view> TBmpReader::Extensions() const
{
    return kExtensions;
}

bool TBmpReader::MatchesContent(std::span<const uint8_t> head) const
{
    return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
}

TPictureSize TBmpReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a Windows bitmap");
    TByteReader source(bytes, "BMP");
    // The info header follows the 14-byte file header.
    source.Seek(14);
    const TBmpHeader header = ReadHeaders(source);
    return {header.Width, header.Height < 0 ? -header.Height : header.Height};
}

TDecodedPicture TBmpReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a Windows bitmap");
    TByteReader source(bytes, "BMP");
    // The file header stores the pixel-data offset at byte 10.
    source.Seek(10);
    const uint32_t pixelOffset = source.U32LE();
    const TBmpHeader header = ReadHeaders(source);

    const uint32_t bits = header.BitCount;
    const uint32_t compression = header.Compression;
    const bool runLength = compression == kCompressionRle8 || compression == kCompressionRle4;
    const bool validDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!validDepth)
        throw EPictureRead("Unsupported bitmap depth " + std::to_string(bits));
    // RLE8 needs 8 bits and RLE4 needs 4. Masks only go with 16 or 32 bits. Any compression other
    // than RGB and the run-length kinds is accepted only when masks were read.
    if ((compression == kCompressionRle8 && bits != 8) || (compression == kCompressionRle4 && bits != 4) ||
        (header.HasMasks && bits != 16 && bits != 32) ||
        (compression != kCompressionRgb && !runLength && !header.HasMasks))
        throw EPictureRead("Unsupported bitmap compression " + std::to_string(compression));
    const int64_t height = header.Height < 0 ? -header.Height : header.Height;
    CheckPictureSize(header.Width, height);

    std::array<uint32_t, 256> palette;
    ReadPalette(source, header, palette);
    // The offset must point inside the file.
    if (pixelOffset >= bytes.size())
        throw EPictureRead("The bitmap's pixel data is missing");
    const auto data = bytes.subspan(pixelOffset);

    if (!runLength) {
        // The last row may lack its padding; everything before it must be there. Checked
        // before the bitmap is allocated.
        const uint64_t rowBytes = (static_cast<uint64_t>(header.Width) * bits + 7) / 8;
        const uint64_t stride = (static_cast<uint64_t>(header.Width) * bits + 31) / 32 * 4;
        // For a width of 3 at 24 bits and a height of 2: rowBytes is 9 and stride is 12, so at
        // least 21 bytes are needed.
        if (stride * (static_cast<uint64_t>(height) - 1) + rowBytes > data.size())
            throw EPictureRead("The bitmap's pixel data is truncated");
    } else {
        // At best a 2-byte run stands for 255 pixels (RLE4 too: a run alternates two indices).
        // Escapes may skip pixels, but a file leaning on them for more than that is no picture
        // worth allocating for: a few header bytes could otherwise ask for a gigabyte.
        const uint64_t pixels = static_cast<uint64_t>(header.Width) * static_cast<uint64_t>(height);
        // A 1000 × 1000 picture needs at least (1000000 + 254) / 255 = 3922 runs, which is 7844
        // bytes.
        if (data.size() < 2 * ((pixels + 254) / 255))
            throw EPictureRead("The bitmap's compressed data is too short for its size");
    }

    TDecodedPicture picture;
    // This records the stored depth, while the bitmap itself is always 24-bit.
    picture.BitsPerPixel = static_cast<int32_t>(bits);
    picture.Bitmap.SetSize(static_cast<int32_t>(header.Width), static_cast<int32_t>(height), TPixelFormat::pf24bit,
                           TRowOrder::TopDown);
    if (runLength)
        DecodeRunLength(data, header, palette, picture.Bitmap);
    else
        DecodeUncompressed(data, header, palette, picture.Bitmap);
    return picture;
}

}  // namespace lumbrisk
