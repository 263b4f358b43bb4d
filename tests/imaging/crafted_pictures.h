// Picture files built byte by byte for the tests that need a header to claim what no encoder
// would write: a Windows bitmap and a one-strip TIFF with any size and layout, and a PNG bomb.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace lumbrisk::test {

using TBytes = std::vector<uint8_t>;

inline void PutLE(TBytes& bytes, uint32_t value, int size)
{
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

// A bitmap with a 40-byte header and a 16-entry grey palette, followed by `data`.
inline TBytes Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const TBytes& data)
{
    TBytes bytes = {'B', 'M'};
    const uint32_t dataOffset = 14 + 40 + 16 * 4;
    PutLE(bytes, dataOffset + static_cast<uint32_t>(data.size()), 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, dataOffset, 4);
    for (uint32_t value : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        PutLE(bytes, value, 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, bits, 2);
    for (uint32_t value : {compression, static_cast<uint32_t>(data.size()), 2835u, 2835u, 16u, 0u})
        PutLE(bytes, value, 4);
    for (uint32_t index = 0; index < 16; ++index)
        PutLE(bytes, index * 0x111111u, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A little-endian TIFF of one strip holding `data`, with the given sample layout.
inline TBytes Tiff(uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t samples, uint16_t photometric,
                   const TBytes& data)
{
    TBytes bytes = {'I', 'I', 42, 0};
    PutLE(bytes, 8, 4);
    struct TEntry {
        uint16_t Tag, Type;
        uint32_t Value;
    };
    const uint32_t dataOffset = 8 + 2 + 9 * 12 + 4;
    const TEntry entries[] = {{256, 4, width},   {257, 4, height},      {258, 3, bitsPerSample},
                              {259, 3, 1},       {262, 3, photometric}, {273, 4, dataOffset},
                              {277, 3, samples}, {278, 4, height},      {279, 4, static_cast<uint32_t>(data.size())}};
    PutLE(bytes, 9, 2);
    for (const TEntry& entry : entries) {
        PutLE(bytes, entry.Tag, 2);
        PutLE(bytes, entry.Type, 2);
        PutLE(bytes, 1, 4);
        PutLE(bytes, entry.Value, 4);
    }
    PutLE(bytes, 0, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

inline void PutBE(TBytes& bytes, uint32_t value, int size)
{
    for (int index = size - 1; index >= 0; --index)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

inline void PutPngChunk(TBytes& png, const char* type, const TBytes& data)
{
    PutBE(png, static_cast<uint32_t>(data.size()), 4);
    const size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBE(png, static_cast<uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt))), 4);
}

// A valid 8-bit grey PNG of zeros, deflated row by row: a bomb of a few hundred kilobytes.
inline TBytes GreyPngBomb(uint32_t width, uint32_t height)
{
    TBytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TBytes header;
    PutBE(header, width, 4);
    PutBE(header, height, 4);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    PutPngChunk(png, "IHDR", header);

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        return {};
    TBytes row(width + 1, 0);  // filter byte 0, then the samples
    TBytes coded;
    uint8_t buffer[1 << 16];
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : row.data();
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result = Z_OK;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            coded.insert(coded.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    PutPngChunk(png, "IDAT", coded);
    PutPngChunk(png, "IEND", {});
    return png;
}

}  // namespace lumbrisk::test
