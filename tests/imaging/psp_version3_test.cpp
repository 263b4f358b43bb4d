// Paint Shop Pro files of format version 3 (written by Paint Shop Pro 5), generated here in
// that version's layout: block headers carry the length of their first chunk, a layer's
// information chunk holds a 256-byte name and ends with its bitmap and channel counts, the
// channel information chunk has no length of its own, and layer type 0 is a normal layer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

#include "tests/imaging/own_readers_support.h"

namespace lumbrisk::test {
namespace {

using TBytes = std::vector<uint8_t>;

constexpr uint16_t kRle = 1;
constexpr uint16_t kLz77 = 2;

class TLittleEndianWriter {
public:
    TLittleEndianWriter& U8(uint32_t value)
    {
        Bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    TLittleEndianWriter& U16(uint32_t value) { return U8(value).U8(value >> 8); }
    TLittleEndianWriter& U32(uint32_t value) { return U16(value).U16(value >> 16); }
    TLittleEndianWriter& F64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
    }
    TLittleEndianWriter& Append(const TBytes& bytes)
    {
        Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TLittleEndianWriter& Zeros(size_t count)
    {
        Bytes.resize(Bytes.size() + count, 0);
        return *this;
    }
    TBytes Bytes;
};

// "~BK\0", id, length of the first chunk, length of the whole body.
TBytes Block(uint16_t id, uint32_t firstChunk, const TBytes& body)
{
    TLittleEndianWriter out;
    out.Append({'~', 'B', 'K', 0}).U16(id).U32(firstChunk).U32(static_cast<uint32_t>(body.size())).Append(body);
    return out.Bytes;
}

// PSP RLE: n > 128 repeats the next byte n − 128 times, n ≤ 128 copies n literal bytes.
TBytes EncodeRle(const TBytes& plain)
{
    TBytes coded;
    size_t at = 0;
    while (at < plain.size()) {
        size_t run = 1;
        while (at + run < plain.size() && plain[at + run] == plain[at] && run < 127)
            ++run;
        if (run >= 3) {
            coded.insert(coded.end(), {static_cast<uint8_t>(128 + run), plain[at]});
            at += run;
            continue;
        }
        const size_t length = std::min<size_t>(plain.size() - at, 2);
        coded.push_back(static_cast<uint8_t>(length));
        coded.insert(coded.end(), plain.begin() + static_cast<ptrdiff_t>(at),
                     plain.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    }
    return coded;
}

TBytes EncodeZlib(const TBytes& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    TBytes coded(size);
    EXPECT_EQ(compress(coded.data(), &size, plain.data(), static_cast<uLong>(plain.size())), Z_OK);
    coded.resize(size);
    return coded;
}

struct TPicture {
    int32_t Width, Height;
    TBytes Red, Green, Blue;  // planes, top row first
};

TPicture Pattern(int32_t width, int32_t height)
{
    TPicture picture{width, height, {}, {}, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            picture.Red.push_back(static_cast<uint8_t>(x < 6 ? 200 : x * 23 + y * 5));  // runs and literals
            picture.Green.push_back(static_cast<uint8_t>(y * 40));
            picture.Blue.push_back(static_cast<uint8_t>(255 - x * y));
        }
    return picture;
}

// A version-3 file: general attributes, a creator block (skipped by readers), and a layer bank
// with one normal 24-bit layer covering the canvas.
TBytes WriteVersion3(const TPicture& picture, uint16_t compression, uint8_t layerType)
{
    TLittleEndianWriter attributes;
    attributes.U32(picture.Width)
        .U32(picture.Height)
        .F64(72.0)
        .U8(1)
        .U16(compression)
        .U16(24)
        .U16(1)
        .U32(1u << 24)
        .U8(0)
        .U32(static_cast<uint32_t>(3 * picture.Red.size()))
        .U32(0)
        .U16(1);

    TBytes channels;
    uint16_t channelType = 1;
    for (const TBytes* plane : {&picture.Red, &picture.Green, &picture.Blue}) {
        const TBytes coded = compression == kRle ? EncodeRle(*plane) : EncodeZlib(*plane);
        TLittleEndianWriter channel;
        channel.U32(static_cast<uint32_t>(coded.size()))
            .U32(static_cast<uint32_t>(plane->size()))
            .U16(0)
            .U16(channelType++);
        const uint32_t informationSize = static_cast<uint32_t>(channel.Bytes.size());
        channel.Append(coded);
        const TBytes block = Block(5, informationSize, channel.Bytes);
        channels.insert(channels.end(), block.begin(), block.end());
    }

    TLittleEndianWriter layer;
    TBytes name(256, 0);
    std::memcpy(name.data(), "Background", 10);
    layer.Append(name).U8(layerType);
    for (int rectangle = 0; rectangle < 2; ++rectangle)  // image and saved rectangles
        layer.U32(0).U32(0).U32(picture.Width).U32(picture.Height);
    layer.U8(255).U8(0).U8(1).U8(0).U8(0);  // opacity, blend mode, visible, protected, link group
    layer.Zeros(32).U8(0).U8(0);            // mask rectangles, mask linked and disabled
    layer.Zeros(43).U16(1).U16(3);          // reserved, bitmap count, channel count
    const uint32_t informationSize = static_cast<uint32_t>(layer.Bytes.size());
    layer.Append(channels);

    TLittleEndianWriter file;
    TBytes signature(32, 0);
    std::memcpy(signature.data(), "Paint Shop Pro Image File\n\x1a", 27);
    file.Append(signature).U16(3).U16(0);
    file.Append(Block(0, static_cast<uint32_t>(attributes.Bytes.size()), attributes.Bytes));
    TLittleEndianWriter creator;
    creator.Append({'~', 'F', 'L', 0}).U16(0).U32(5).Append({'T', 'i', 't', 'l', 'e'});
    file.Append(Block(1, 0, creator.Bytes));
    file.Append(Block(3, 0, Block(4, informationSize, layer.Bytes)));
    return file.Bytes;
}

TRgbImage Expected(const TPicture& picture)
{
    TRgbImage image{picture.Width, picture.Height, {}};
    for (size_t at = 0; at < picture.Red.size(); ++at)
        image.Rgb.insert(image.Rgb.end(), {picture.Red[at], picture.Green[at], picture.Blue[at]});
    return image;
}

TEST(PspVersion3, NormalLayerIsReadWithEitherCompression)
{
    const TPicture picture = Pattern(13, 7);
    for (uint16_t compression : {kRle, kLz77}) {
        SCOPED_TRACE("compression " + std::to_string(compression));
        const TBytes file = WriteVersion3(picture, compression, 0);
        EXPECT_TRUE(PspReader().MatchesContent(HeadOf(file)));
        const TDecodedPicture decoded = PspReader().Read(file, "");
        EXPECT_EQ(decoded.BitsPerPixel, 24);
        EXPECT_EQ(LargestDifference(RgbOf(decoded.Bitmap), Expected(picture)), 0);
    }
}

TEST(PspVersion3, FloatingSelectionLayerIsRasterToo)
{
    const TPicture picture = Pattern(5, 4);
    const TDecodedPicture decoded = PspReader().Read(WriteVersion3(picture, kRle, 1), "");
    EXPECT_EQ(LargestDifference(RgbOf(decoded.Bitmap), Expected(picture)), 0);
}

TEST(PspVersion3, CutFilesGiveAnError)
{
    const TBytes file = WriteVersion3(Pattern(13, 7), kLz77, 0);
    for (size_t size : {size_t{40}, size_t{100}, file.size() / 2, file.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(size));
        EXPECT_THROW(PspReader().Read(TBytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(size)), ""),
                     EPictureRead);
    }
}

}  // namespace
}  // namespace lumbrisk::test
