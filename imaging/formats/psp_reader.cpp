// Paint Shop Pro images: a 32-byte signature, the version (major 3 for the oldest files,
// 4 and up later), then blocks "~BK\0" + id + lengths. Read: the general attributes (canvas
// size, depth, compression), the colour palette, and the first raster layer of the layer
// bank, whose channels (none, RLE or zlib-coded) are placed into the layer's saved rectangle
// on a white canvas, its transparency mask composited on white. Version 3 block headers carry
// the length of their first chunk; later versions start each chunk with its own length.
// Depths 8 (palette or grey) and 24 are read.
#include "imaging/formats/psp_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "PSP";
constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
// The literal's terminating zero is not counted, so only the signature's visible bytes and its two
// control bytes are compared.
constexpr size_t kSignatureLength = sizeof(kSignature) - 1;
// The signature is followed, at offset 32, by the 16-bit little-endian major version. Blocks begin
// at offset 36.
constexpr size_t kFileHeaderSize = 36;

// Block ids are compared against these values; blocks with any other id are skipped over.
enum EPspBlock : uint16_t {
    kAttributesBlock = 0,
    kPaletteBlock = 2,
    kLayerBankBlock = 3,
    kLayerBlock = 4,
    kChannelBlock = 5
};
// kLz77 channels are inflated with zlib's uncompress.
enum EPspCompression : uint16_t { kNone = 0, kRle = 1, kLz77 = 2 };

struct TBlock {
    uint16_t Id = 0;
    // End is Start plus the block length, and BlockHeader checks that the block lies within the
    // file.
    size_t Start = 0;         // first byte after the block header
    uint64_t FirstChunk = 0;  // version 3 only: length of the block's first chunk
    size_t End = 0;
};

struct TAttributes {
    int64_t Width = 0, Height = 0;
    uint16_t Compression = 0, Depth = 0;
};

struct TRect32 {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Keeps one read position across its calls. ReadAttributes must succeed before a layer bank is
// decoded, which HaveAttributes_ checks, because layer decoding needs the canvas size, depth,
// compression and any palette read earlier. CanvasSize and Parse each seek back to the first
// block, so each is a fresh pass.
class TPspParser {
public:
    TPspParser(std::span<const uint8_t> bytes, int major) : Reader_(bytes, kLabel), Major_(major) {}

    // The canvas size from the general attributes block, which comes before the layers.
    TPictureSize CanvasSize()
    {
        Reader_.Seek(kFileHeaderSize);
        while (Reader_.Remaining() > 0) {
            const TBlock block = BlockHeader();
            if (block.Id == kAttributesBlock) {
                // Only the fields are read here; the size, depth and compression checks of
                // ReadAttributes are not applied.
                ReadAttributeFields(block);
                return {Attributes_.Width, Attributes_.Height};
            }
            // The attributes come before the layers, so finding the layer bank first means they
            // are absent.
            if (block.Id == kLayerBankBlock)
                break;
            Reader_.Seek(block.End);
        }
        Reader_.Fail("the picture attributes are missing");
    }

    TDecodedPicture Parse()
    {
        Reader_.Seek(kFileHeaderSize);
        while (Reader_.Remaining() > 0) {
            const TBlock block = BlockHeader();
            switch (block.Id) {
            case kAttributesBlock: ReadAttributes(block); break;
            case kPaletteBlock: ReadPalette(block); break;
            case kLayerBankBlock:
                // A bank without a usable raster layer yields nothing, and the scan continues with
                // later blocks.
                if (std::optional<TDecodedPicture> picture = ReadLayerBank(block))
                    return std::move(*picture);
                break;
            default: break;
            }
            // The reader seeks to the block's end whatever the handler consumed, so handlers need
            // not read their block exactly.
            Reader_.Seek(block.End);
        }
        Reader_.Fail("no raster layer was found");
    }

private:
    TBlock BlockHeader()
    {
        const std::span<const uint8_t> magic = Reader_.Take(4);
        // Four bytes are compared, so the literal's terminating zero must follow "~BK".
        if (std::memcmp(magic.data(), "~BK", 4) != 0)
            Reader_.Fail("a block header is missing");
        TBlock block;
        block.Id = Reader_.U16LE();
        // Version 3 headers carry the extra first-chunk length before the block length. Example: a
        // version 3 header is 14 bytes, a later one 10.
        if (Major_ < 4)
            block.FirstChunk = Reader_.U32LE();
        const uint32_t length = Reader_.U32LE();
        block.Start = Reader_.Position();
        // The whole body must lie within the file before End is computed from it.
        Reader_.Require(length, "a block");
        block.End = block.Start + length;
        if (block.FirstChunk > length)
            Reader_.Fail("a block's first chunk is longer than the block");
        return block;
    }

    // Later versions open a chunk with its own length; returns where the chunk ends.
    size_t ChunkEnd(const TBlock& block)
    {
        // Version 3 reads nothing here: the chunk starts at the block's start and has the length
        // from the block header.
        if (Major_ < 4)
            return block.Start + static_cast<size_t>(block.FirstChunk);
        const size_t start = Reader_.Position();
        const uint32_t length = Reader_.U32LE();
        // The length counts its own 4 bytes, so values below 4 are refused. Example: length 20
        // read at position 100 ends the chunk at 120.
        if (length < 4 || length > Reader_.Size() - start)
            Reader_.Fail("a chunk length runs past the file");
        return start + length;
    }

    void ReadAttributeFields(const TBlock& block)
    {
        // Skips the chunk's own length. The fields that follow are signed width and height, 8
        // bytes of resolution, 1 metric byte, compression and depth.
        if (Major_ >= 4)
            Reader_.Skip(4);
        Attributes_.Width = Reader_.I32LE();
        Attributes_.Height = Reader_.I32LE();
        Reader_.Skip(8 + 1);  // resolution, metric
        Attributes_.Compression = Reader_.U16LE();
        Attributes_.Depth = Reader_.U16LE();
        // The reads may run into the next block, so the position is compared afterwards.
        if (Reader_.Position() > block.End)
            Reader_.Fail("the attributes block is too short");
    }

    void ReadAttributes(const TBlock& block)
    {
        ReadAttributeFields(block);
        if (Attributes_.Width <= 0 || Attributes_.Height <= 0)
            Reader_.Fail("the picture is empty");
        CheckPictureSize(Attributes_.Width, Attributes_.Height);
        if (Attributes_.Depth != 8 && Attributes_.Depth != 24)
            throw EPictureRead("Unsupported PSP depth of " + std::to_string(Attributes_.Depth) + " bits");
        if (Attributes_.Compression > kLz77)
            throw EPictureRead("Unsupported PSP compression " + std::to_string(Attributes_.Compression));
        // The canvas is allocated whole: a few header bytes must not claim more of it than the
        // file could describe in one channel at the compression's best ratio.
        if (Reader_.Size() * MostPerCodedByte() < static_cast<uint64_t>(Attributes_.Width * Attributes_.Height))
            Reader_.Fail("the file is too short for a canvas of " + std::to_string(Attributes_.Width) + " x " +
                         std::to_string(Attributes_.Height) + " pixels");
        HaveAttributes_ = true;
    }

    void ReadPalette(const TBlock& block)
    {
        uint32_t count = 0;
        if (Major_ >= 4) {
            // Version 4 and later: chunk length, then colour count, then a seek past the rest of
            // the chunk. Version 3 has only the count.
            const size_t start = Reader_.Position();
            const uint32_t length = Reader_.U32LE();
            count = Reader_.U32LE();
            Reader_.Seek(start + uint64_t{length});
        } else {
            count = Reader_.U32LE();
        }
        if (count > 256)
            Reader_.Fail("the palette has more than 256 colours");
        const std::span<const uint8_t> entries = Reader_.Take(4 * uint64_t{count});
        if (Reader_.Position() > block.End)
            Reader_.Fail("the palette runs past its block");
        // emplace() zeroes the array, so indexes beyond `count` are black. A later palette block
        // replaces an earlier one.
        Palette_.emplace();
        for (size_t index = 0; index < count; ++index)
            (*Palette_)[index] =
                uint32_t{entries[4 * index + 2]} << 16 | entries[4 * index + 1] << 8 | entries[4 * index];
    }

    std::optional<TDecodedPicture> ReadLayerBank(const TBlock& bank)
    {
        if (!HaveAttributes_)
            Reader_.Fail("the layers come before the picture attributes");
        // Only layer blocks (id 4) are decoded. The first layer that yields a picture ends the
        // scan; non-raster or empty layers are passed over.
        while (Reader_.Position() < bank.End) {
            const TBlock layer = BlockHeader();
            if (layer.End > bank.End)
                Reader_.Fail("a layer runs past its bank");
            if (layer.Id == kLayerBlock) {
                if (std::optional<TDecodedPicture> picture = ReadLayer(layer))
                    return picture;
            }
            Reader_.Seek(layer.End);
        }
        return std::nullopt;
    }

    TRect32 Rect()
    {
        TRect32 rect;
        // Four signed 32-bit little-endian values: left, top, right, bottom.
        rect.Left = Reader_.I32LE();
        rect.Top = Reader_.I32LE();
        rect.Right = Reader_.I32LE();
        rect.Bottom = Reader_.I32LE();
        return rect;
    }

    std::optional<TDecodedPicture> ReadLayer(const TBlock& layer)
    {
        const size_t infoEnd = ChunkEnd(layer);
        // The name is prefixed with a 16-bit length in version 4 and later, and takes a fixed 256
        // bytes in version 3.
        if (Major_ >= 4)
            Reader_.Skip(Reader_.U16LE());  // name
        else
            Reader_.Skip(256);
        const uint8_t type = Reader_.U8();
        const TRect32 image = Rect();
        const TRect32 saved = Rect();
        if (Reader_.Position() > infoEnd)
            Reader_.Fail("a layer's information chunk is too short");
        // Whatever follows the saved rectangle in the information chunk is skipped.
        Reader_.Seek(infoEnd);
        if (Major_ >= 4)
            Reader_.Seek(ChunkEnd(layer));  // the bitmap and channel counts, not needed
        // Version 3 knows a normal layer (0) and a floating selection (1); later versions
        // number undefined (0), raster (1), floating raster selection (2), vector, adjustment...
        const bool raster = Major_ < 4 ? type <= 1 : type == 1 || type == 2;
        if (!raster)
            return std::nullopt;

        // The saved rectangle sizes the channel planes. Example: saved from (10, 20) to (110, 70)
        // gives 100 x 50 pixels and a planeSize of 5000.
        const int64_t width = saved.Right - saved.Left;
        const int64_t height = saved.Bottom - saved.Top;
        if (width <= 0 || height <= 0)
            return std::nullopt;  // an empty raster layer shows nothing
        CheckPictureSize(width, height);
        // Every plane is indexed as y * width + x with this width.
        const size_t planeSize = static_cast<size_t>(width * height);

        // Planes by role: 0 index or grey, 1 red, 2 green, 3 blue, 4 transparency.
        std::array<std::vector<uint8_t>, 5> planes;
        while (Reader_.Position() < layer.End) {
            const TBlock channel = BlockHeader();
            if (channel.End > layer.End)
                Reader_.Fail("a channel runs past its layer");
            if (channel.Id == kChannelBlock)
                ReadChannel(channel, planeSize, planes);
            Reader_.Seek(channel.End);
        }
        const bool colour = Attributes_.Depth == 24;
        // A 24-bit picture needs channel types 1 to 3; an 8-bit picture needs channel type 0.
        const bool complete =
            colour ? !planes[1].empty() && !planes[2].empty() && !planes[3].empty() : !planes[0].empty();
        if (!complete)
            Reader_.Fail("the first raster layer lacks colour channels");

        TDecodedPicture picture{NewPictureBitmap(Attributes_.Width, Attributes_.Height), Attributes_.Depth};
        // The canvas starts white at 3 bytes per pixel, so pixels outside the layer stay white.
        for (int32_t y = 0; y < picture.Bitmap.Height(); ++y)
            std::memset(picture.Bitmap.ScanLine(y), 0xFF, static_cast<size_t>(picture.Bitmap.Width()) * 3);
        // The layer's image position plus the saved rectangle's position. Example: image left 5
        // and saved left 10 put plane column 0 at canvas x 15. Pixels that land outside the canvas
        // are clipped below.
        const int64_t offsetX = image.Left + saved.Left;
        const int64_t offsetY = image.Top + saved.Top;
        for (int64_t y = 0; y < height; ++y) {
            const int64_t targetY = offsetY + y;
            if (targetY < 0 || targetY >= Attributes_.Height)
                continue;
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(targetY));
            for (int64_t x = 0; x < width; ++x) {
                const int64_t targetX = offsetX + x;
                if (targetX < 0 || targetX >= Attributes_.Width)
                    continue;
                const size_t at = static_cast<size_t>(y * width + x);
                uint8_t red, green, blue;
                if (colour) {
                    red = planes[1][at];
                    green = planes[2][at];
                    blue = planes[3][at];
                } else {
                    const uint8_t index = planes[0][at];
                    // Without a palette block, the index is shown as grey: index 0x40 gives
                    // 0x404040.
                    const uint32_t value = Palette_ ? (*Palette_)[index] : index * 0x010101u;
                    red = uint8_t(value >> 16);
                    green = uint8_t(value >> 8);
                    blue = uint8_t(value);
                }
                // When a transparency channel was read, each colour goes through OverWhite with
                // that pixel's transparency value.
                if (!planes[4].empty()) {
                    red = OverWhite(red, planes[4][at]);
                    green = OverWhite(green, planes[4][at]);
                    blue = OverWhite(blue, planes[4][at]);
                }
                PutRgb(row, targetX, red, green, blue);
            }
        }
        return picture;
    }

    void ReadChannel(const TBlock& channel, size_t planeSize, std::array<std::vector<uint8_t>, 5>& planes)
    {
        const size_t chunkEnd = ChunkEnd(channel);
        // After the chunk come the coded length, the plain length, the bitmap type and the channel
        // type. The coded data begins at the chunk's end.
        const uint32_t codedLength = Reader_.U32LE();
        const uint32_t plainLength = Reader_.U32LE();
        const uint16_t bitmapType = Reader_.U16LE();
        const uint16_t channelType = Reader_.U16LE();
        if (Reader_.Position() > chunkEnd)
            Reader_.Fail("a channel's information chunk is too short");
        Reader_.Seek(chunkEnd);
        const std::span<const uint8_t> coded = Reader_.Take(codedLength);
        // Bitmap type 0 with channel type 0 to 3 fills the plane of that number, and bitmap type 1
        // fills the transparency plane. The first channel for each role wins.
        int role = -1;
        if (bitmapType == 0 && channelType <= 3)
            role = channelType;
        else if (bitmapType == 1)
            role = 4;
        if (role < 0 || !planes[role].empty())
            return;  // masks, selections and repeated channels are not shown
        // Each plane must hold exactly width * height bytes of the saved rectangle.
        if (plainLength != planeSize)
            Reader_.Fail("a channel's size does not match its layer");
        planes[role] = Decompress(coded, planeSize);
    }

    // The most plain bytes one coded byte stands for: RLE repeats a byte up to 127 times for
    // 2, zlib reaches 1032:1.
    uint64_t MostPerCodedByte() const
    {
        // Used both to check the canvas against the file size and to check each channel against
        // its layer. Example: 100 coded RLE bytes may stand for at most 6400 plain bytes.
        return Attributes_.Compression == kNone ? 1 : Attributes_.Compression == kRle ? 64 : 1032;
    }

    std::vector<uint8_t> Decompress(std::span<const uint8_t> coded, size_t size)
    {
        // The most a coded byte can stand for bounds the work before allocating.
        if (coded.size() * MostPerCodedByte() < size)
            Reader_.Fail("a channel is too short for its layer");
        std::vector<uint8_t> plane(size);
        if (Attributes_.Compression == kNone) {
            // The check above guarantees coded.size() >= size here, so the copy stays inside
            // `coded`. Extra coded bytes are ignored.
            std::copy_n(coded.begin(), size, plane.begin());
        } else if (Attributes_.Compression == kRle) {
            // n > 128 repeats the next byte n − 128 times; otherwise n literal bytes follow.
            size_t in = 0;
            size_t out = 0;
            while (out < size) {
                if (in >= coded.size())
                    Reader_.Fail("a coded channel ends early");
                const uint8_t count = coded[in++];
                // Example: count 130 repeats the next byte twice, count 5 copies 5 literals, and
                // count 0 consumes only itself.
                const size_t length = count > 128 ? count - 128u : count;
                if (length > size - out)
                    Reader_.Fail("a run goes past the end of its channel");
                if (count > 128) {
                    if (in >= coded.size())
                        Reader_.Fail("a coded channel ends early");
                    std::fill_n(plane.begin() + out, length, coded[in++]);
                } else {
                    if (length > coded.size() - in)
                        Reader_.Fail("a coded channel ends early");
                    std::copy_n(coded.begin() + in, length, plane.begin() + out);
                    in += length;
                }
                out += length;
            }
        } else {
            // `produced` passes the plane's capacity in and the inflated length out. Both Z_OK and
            // a full plane are required; output that would not fit makes uncompress report an
            // error.
            uLongf produced = static_cast<uLongf>(size);
            const int result = uncompress(plane.data(), &produced, coded.data(), static_cast<uLong>(coded.size()));
            if (result != Z_OK || produced != size)
                Reader_.Fail("a compressed channel does not inflate to its size");
        }
        return plane;
    }

    // Its position is shared by every parsing step, and each step starts where the previous one
    // left it.
    TByteReader Reader_;
    // The major version from offset 32. Below 4 selects the version 3 block and chunk layout.
    int Major_;
    TAttributes Attributes_;
    bool HaveAttributes_ = false;
    std::optional<std::array<uint32_t, 256>> Palette_;  // 0x00RRGGBB
};

class TPspReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 11; }
    std::string_view ClassName() const override { return "TPSPGraphic"; }
    std::string_view FormatName() const override { return "Paint Shop Pro image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 3> kExtensions{"psp", "pfr", "tub"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        // Needs the whole 36-byte file header, the signature, and a little-endian major version of
        // at least 3 at offset 32.
        return head.size() >= kFileHeaderSize && std::memcmp(head.data(), kSignature, kSignatureLength) == 0 &&
               LoadU16LE(head, 32) >= 3;
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        return Parser(bytes).CanvasSize();
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        return Parser(bytes).Parse();
    }

private:
    TPspParser Parser(std::span<const uint8_t> bytes) const
    {
        // The whole file is checked here, so each read gets a new parser that shares no state with
        // other reads.
        if (!MatchesContent(bytes))
            ThrowDamaged(kLabel, "the signature or version is wrong");
        return TPspParser(bytes, LoadU16LE(bytes, 32));
    }
};

}  // namespace

const TPictureReader& PspReader()
{
    // A single instance, built on the first call and shared by all later callers.
    static const TPspReader reader;
    return reader;
}

}  // namespace lumbrisk
