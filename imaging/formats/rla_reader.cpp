// Wavefront RLA: a 740-byte big-endian header, a table of one offset per scanline (bottom row
// first), and per scanline each colour channel then each matte channel as a 2-byte length and
// run-length coded bytes. The picture is the header's active window. Read: 8-bit integer
// channels, 1 (grey) or 3 (RGB) colour channels, an optional matte composited on white.
#include "imaging/formats/rla_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "RLA";
constexpr size_t kHeaderSize = 740;
constexpr size_t kRevisionOffset = 26;
constexpr size_t kChannelSpaceOffset = 580;

// A signed count c ≥ 0 repeats the next byte c + 1 times; c < 0 copies −c bytes.
void DecodeChannel(std::span<const uint8_t> coded, std::span<uint8_t> row)
{
    size_t in = 0;
    size_t out = 0;
    // Decoding stops once the row is full, and any coded bytes left after that are ignored.
    while (out < row.size()) {
        if (in >= coded.size())
            ThrowDamaged(kLabel, "a coded channel ends early");
        const int8_t header = static_cast<int8_t>(coded[in++]);
        // For example, header 0x02 repeats the next byte 3 times, 0xFD (−3) copies the next 3
        // bytes, and −128 copies 128.
        const size_t count = header >= 0 ? size_t(header) + 1 : size_t(-header);
        // This is checked before writing, so a run can never spill into the next channel's slice
        // of the samples buffer.
        if (count > row.size() - out)
            ThrowDamaged(kLabel, "a run goes past the end of its scanline");
        if (header >= 0) {
            if (in >= coded.size())
                ThrowDamaged(kLabel, "a coded channel ends early");
            std::fill_n(row.begin() + out, count, coded[in++]);
        } else {
            if (count > coded.size() - in)
                ThrowDamaged(kLabel, "a coded channel ends early");
            std::copy_n(coded.begin() + in, count, row.begin() + out);
            in += count;
        }
        out += count;
    }
}

class TRlaReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 15; }
    std::string_view ClassName() const override { return "TRLAGraphic"; }
    std::string_view FormatName() const override { return "Wavefront RLA image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 2> kExtensions{"rla", "rpf"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        // At least 584 bytes are needed to see the four channel-space bytes at 580, and the
        // revision mark 0xFF 0xFE must sit at 26.
        if (head.size() < kChannelSpaceOffset + 4 || head[kRevisionOffset] != 0xFF || head[kRevisionOffset + 1] != 0xFE)
            return false;
        const char* space = reinterpret_cast<const char*>(head.data() + kChannelSpaceOffset);
        const auto spaceIs = [&](const char* name) {
            // The name is three letters followed by NUL or a space; all-lower and all-upper case
            // are both accepted.
            return std::memcmp(space, name, 3) == 0 && (space[3] == 0 || space[3] == ' ');
        };
        return spaceIs("rgb") || spaceIs("xyz") || spaceIs("RGB") || spaceIs("XYZ");
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return ActiveWindow(Header(reader));
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const std::span<const uint8_t> header = Header(reader);
        const auto field = [&](size_t offset) { return Field(header, offset); };
        const TPictureSize window = ActiveWindow(header);
        const int64_t width = window.Width;
        const int64_t height = window.Height;
        // Header fields are signed 16-bit big-endian values: 18 is the storage type, 20 and 22 the
        // colour and matte channel counts, 658 and 662 their bit depths.
        const int64_t storageType = field(18);
        const int64_t colourChannels = field(20);
        const int64_t matteChannels = field(22);
        const int64_t channelBits = field(658);
        const int64_t matteBits = field(662);
        if (width <= 0 || height <= 0)
            reader.Fail("the active window is empty");
        CheckPictureSize(width, height);
        if (storageType != 0 || channelBits != 8 || (matteChannels > 0 && matteBits != 8))
            throw EPictureRead("Unsupported RLA channels: only 8-bit integer channels are read");
        if ((colourChannels != 1 && colourChannels != 3) || matteChannels < 0 || matteChannels > 1)
            throw EPictureRead("Unsupported RLA channel count " + std::to_string(colourChannels) + " + " +
                               std::to_string(matteChannels));
        // The table holds one 4-byte big-endian offset per stored row, and stored row 0 is the
        // bottom of the picture.
        const std::span<const uint8_t> offsets = reader.Take(4 * static_cast<uint64_t>(height));
        // Each scanline needs at least a length and a 2-byte run per channel.
        const int64_t channels = colourChannels + matteChannels;
        // This is a lower bound checked before any allocation: each row and channel needs at least
        // a 2-byte length and a 2-byte run, so 100 rows of RGB plus matte need 1,600 bytes.
        reader.Require(uint64_t(height) * channels * 4, "the scanlines");

        // The reported depth is 8 bits per channel, for example 32 for RGB plus a matte.
        TDecodedPicture picture{NewPictureBitmap(width, height), int32_t(8 * channels)};
        // Channels decode one after another into consecutive width-sized slices, colour channels
        // first and the matte last.
        std::vector<uint8_t> samples(static_cast<size_t>(width * channels));
        for (int64_t storedRow = 0; storedRow < height; ++storedRow) {
            // Offsets are file positions, so scanlines may be stored in any order.
            reader.Seek(LoadU32BE(offsets, 4 * storedRow));
            for (int64_t channel = 0; channel < channels; ++channel) {
                const uint16_t length = reader.U16BE();
                // Each channel's coded bytes are limited to their stated length, so DecodeChannel
                // cannot read into the next channel's data.
                DecodeChannel(reader.Take(length), {samples.data() + channel * width, static_cast<size_t>(width)});
            }
            // Stored row 0 goes to the bitmap's last scan line, which flips the bottom-up storage.
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(height - 1 - storedRow));
            const bool colour = colourChannels == 3;
            for (int64_t x = 0; x < width; ++x) {
                // The matte slice starts at colourChannels × width; with no matte a null alpha
                // pointer is passed and nothing is composited.
                const uint8_t* alpha = matteChannels == 1 ? &samples[colourChannels * width + x] : nullptr;
                // For grey only the first slice is read, and green and blue are passed as 0.
                PutChannelSamples(row, x, colour, samples[x], colour ? samples[width + x] : 0,
                                  colour ? samples[2 * width + x] : 0, alpha);
            }
        }
        return picture;
    }

private:
    static std::span<const uint8_t> Header(TByteReader& reader)
    {
        const std::span<const uint8_t> header = reader.Take(kHeaderSize);
        // Only the revision mark is checked here, not the channel space, so Read and ReadSize
        // accept files that MatchesContent turns away.
        if (header[kRevisionOffset] != 0xFF || header[kRevisionOffset + 1] != 0xFE)
            reader.Fail("the header revision is not 0xFFFE");
        return header;
    }

    static int64_t Field(std::span<const uint8_t> header, size_t offset)
    {
        // The value is reinterpreted as int16, so 0xFFFF reads as −1.
        return int64_t{static_cast<int16_t>(LoadU16BE(header, offset))};
    }

    // The active window's edges are inclusive.
    static TPictureSize ActiveWindow(std::span<const uint8_t> header)
    {
        // Offsets 8 and 10 are the left and right edges, 12 and 14 the bottom and top; for
        // example, x from 0 to 639 gives a width of 640.
        return {Field(header, 10) - Field(header, 8) + 1, Field(header, 14) - Field(header, 12) + 1};
    }
};

}  // namespace

const TPictureReader& RlaReader()
{
    // The reader is built on first use, and the registry stores its address.
    static const TRlaReader reader;
    return reader;
}

}  // namespace lumbrisk
