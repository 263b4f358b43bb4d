// Photoshop documents (version 1, big-endian): only the merged image that follows the header
// and three length-prefixed sections (colour mode data, image resources, layers and masks).
// The merged image is stored channel after channel, raw or PackBits-coded with a table of
// coded row lengths first. Channels beyond the colour channels are saved selections, not
// transparency, and are not read.
#include "imaging/formats/psd_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

// Names the format in the messages raised by TByteReader and ThrowDamaged.
constexpr std::string_view kLabel = "PSD";

// These values are read from header offset 24. Any other mode, such as 5 or 6, makes
// ColourChannels throw.
enum EPsdMode : uint16_t { kBitmap = 0, kGrey = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kMultichannel = 7, kDuotone = 8 };

// Gives how many channels of the merged image are decoded, as opposed to how many are stored.
// Every mode other than RGB and CMYK decodes a single channel.
int ColourChannels(uint16_t mode)
{
    switch (mode) {
    case kRgb: return 3;
    case kCmyk: return 4;
    case kBitmap:
    case kGrey:
    case kIndexed:
    case kMultichannel:
    case kDuotone: return 1;
    default: throw EPictureRead("Unsupported PSD colour mode " + std::to_string(mode));
    }
}

// PackBits: n ≥ 0 copies n + 1 bytes, n < 0 repeats the next byte 1 − n times, −128 is a no-op.
void UnpackBitsRow(std::span<const uint8_t> coded, std::span<uint8_t> row)
{
    // Stops as soon as the row is full, so coded bytes left after that are ignored. Example:
    // header 0xFE (−2) repeats the next byte 3 times, and header 2 copies the 3 bytes that follow.
    size_t in = 0;
    size_t out = 0;
    while (out < row.size()) {
        if (in >= coded.size())
            ThrowDamaged(kLabel, "a coded row ends early");
        const int8_t header = static_cast<int8_t>(coded[in++]);
        if (header == -128)
            continue;
        const bool run = header < 0;
        const size_t count = run ? size_t(1 - header) : size_t(header) + 1;
        // Checked before writing, so a run never writes past the row.
        if (count > row.size() - out)
            ThrowDamaged(kLabel, "a run goes past the end of its row");
        if (run) {
            if (in >= coded.size())
                ThrowDamaged(kLabel, "a coded row ends early");
            std::fill_n(row.begin() + out, count, coded[in++]);
        } else {
            if (count > coded.size() - in)
                ThrowDamaged(kLabel, "a coded row ends early");
            std::copy_n(coded.begin() + in, count, row.begin() + out);
            in += count;
        }
        out += count;
    }
}

class TPsdReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 6; }
    std::string_view ClassName() const override { return "TPSDGraphic"; }
    std::string_view FormatName() const override { return "Photoshop image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 2> kExtensions{"psd", "pdd"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        // Requires the signature "8BPS" followed by big-endian version 1 at offset 4.
        return head.size() >= 6 && head[0] == '8' && head[1] == 'B' && head[2] == 'P' && head[3] == 'S' &&
               LoadU16BE(head, 4) == 1;
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return SizeOf(Header(reader));
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const std::span<const uint8_t> header = Header(reader);
        // Header offsets: channel count at 12, height at 14, width at 18, depth at 22, mode at 24.
        const uint16_t channels = LoadU16BE(header, 12);
        const TPictureSize size = SizeOf(header);
        const int64_t width = size.Width;
        const int64_t height = size.Height;
        const uint16_t depth = LoadU16BE(header, 22);
        const uint16_t mode = LoadU16BE(header, 24);
        const int colourChannels = ColourChannels(mode);
        if (channels < colourChannels || channels > 56)
            reader.Fail("channel count " + std::to_string(channels) + " does not fit the colour mode");
        if (mode == kBitmap ? depth != 1 : depth != 8 && depth != 16)
            throw EPictureRead("Unsupported PSD depth of " + std::to_string(depth) + " bits");
        CheckPictureSize(width, height);

        // The whole colour mode section is skipped first. For indexed mode the palette is then
        // read back from its start: 256 reds, then 256 greens, then 256 blues.
        const uint32_t colourDataLength = reader.U32BE();
        const size_t colourDataStart = reader.Position();
        reader.Skip(colourDataLength);
        std::array<uint32_t, 256> palette{};  // 0x00RRGGBB
        if (mode == kIndexed) {
            if (colourDataLength < 768)
                reader.Fail("the colour table is missing");
            const std::span<const uint8_t> table = reader.At(colourDataStart, 768);
            for (int index = 0; index < 256; ++index)
                palette[index] = uint32_t{table[index]} << 16 | table[256 + index] << 8 | table[512 + index];
        }
        reader.Skip(reader.U32BE());  // image resources
        reader.Skip(reader.U32BE());  // layer and mask information
        const uint16_t compression = reader.U16BE();
        if (compression > 1)
            throw EPictureRead("Unsupported PSD compression " + std::to_string(compression));

        // Example: depth 1 with width 10 gives 2 bytes; depth 16 with width 10 gives 20 bytes.
        const size_t rowBytes = static_cast<size_t>(depth == 1 ? (width + 7) / 8 : width * (depth / 8));
        const size_t rows = static_cast<size_t>(height);
        // Where each colour channel's rows are, one span per row, found once the file is known
        // to be long enough for them.
        std::vector<std::span<const uint8_t>> codedRows;
        if (compression == 0) {
            // The length is checked before codedRows is resized, so a header claiming a huge image
            // cannot force a large allocation.
            reader.Require(uint64_t(rowBytes) * rows * colourChannels, "the merged image");
            codedRows.resize(rows * colourChannels);
            for (size_t index = 0; index < codedRows.size(); ++index)
                codedRows[index] = reader.Take(rowBytes);
        } else {
            // The table holds one 2-byte length for every row of every stored channel, extra
            // channels included, but only the colour channels' rows are taken. Entries are ordered
            // channel by channel: channel c, row y is at c * rows + y. Example: 100 rows and 4
            // channels in RGB mode give an 800-byte table and 300 rows taken.
            const std::span<const uint8_t> table = reader.Take(2 * uint64_t(rows) * channels);
            // Each coded row is at least 2 bytes per 128 output bytes, so this bounds the work.
            reader.Require(rows * colourChannels * 2 * ((rowBytes + 127) / 128), "the merged image");
            codedRows.resize(rows * colourChannels);
            for (size_t index = 0; index < codedRows.size(); ++index)
                codedRows[index] = reader.Take(LoadU16BE(table, 2 * index));
        }

        // Example: RGB at depth 8 gives 24 bits per pixel; bitmap mode gives 1.
        TDecodedPicture picture{NewPictureBitmap(width, height), depth * colourChannels};
        // Holds one decoded row of each colour channel, channel c at c * rowBytes. It is refilled
        // for every y.
        std::vector<uint8_t> samples(rowBytes * colourChannels);
        for (size_t y = 0; y < rows; ++y) {
            for (int channel = 0; channel < colourChannels; ++channel) {
                const std::span<uint8_t> target(samples.data() + channel * rowBytes, rowBytes);
                const std::span<const uint8_t> coded = codedRows[channel * rows + y];
                if (compression == 0)
                    std::copy(coded.begin(), coded.end(), target.begin());
                else
                    UnpackBitsRow(coded, target);
            }
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(y));
            const auto sample = [&](int channel, int64_t x) -> uint8_t {
                const uint8_t* plane = samples.data() + channel * rowBytes;
                // Sixteen-bit samples are big-endian pairs at byte 2 * x.
                return depth == 16 ? Sample16To8(LoadU16BE({plane, rowBytes}, 2 * x)) : plane[x];
            };
            for (int64_t x = 0; x < width; ++x) {
                switch (mode) {
                case kBitmap: {
                    // Reads channel 0 directly, most significant bit first: x = 10 reads byte 1,
                    // bit 5.
                    const uint8_t value = (samples[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;  // 1 is black
                    PutRgb(row, x, value, value, value);
                    break;
                }
                case kIndexed: {
                    // The byte indexes the palette filled above.
                    const uint32_t colour = palette[samples[x]];
                    PutRgb(row, x, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
                    break;
                }
                case kRgb: PutRgb(row, x, sample(0, x), sample(1, x), sample(2, x)); break;
                case kCmyk: {
                    // Stored inverted (0 is full ink), so each colour is its stored value
                    // attenuated by the stored black.
                    const uint32_t black = sample(3, x);
                    const auto channelOf = [&](int channel) {
                        // Example: a stored value of 255 with stored black 128 gives (32640 + 127)
                        // / 255 = 128. Black 255 leaves any value unchanged.
                        return uint8_t((sample(channel, x) * black + 127) / 255);
                    };
                    PutRgb(row, x, channelOf(0), channelOf(1), channelOf(2));
                    break;
                }
                // Grey, multichannel and duotone all show their first channel as grey.
                default: {
                    const uint8_t value = sample(0, x);
                    PutRgb(row, x, value, value, value);
                }
                }
            }
        }
        return picture;
    }

private:
    std::span<const uint8_t> Header(TByteReader& reader) const
    {
        // Leaves the reader just after the 26-byte header, at the length of the colour mode data
        // section.
        const std::span<const uint8_t> header = reader.Take(26);
        if (!MatchesContent(header))
            reader.Fail("not a version 1 Photoshop header");
        return header;
    }

    static TPictureSize SizeOf(std::span<const uint8_t> header)
    {
        // Returned as width (offset 18) then height (offset 14), the reverse of their order in the
        // file.
        return {LoadU32BE(header, 18), LoadU32BE(header, 14)};
    }
};

}  // namespace

const TPictureReader& PsdReader()
{
    // A single instance, built on the first call and shared by all later callers.
    static const TPsdReader reader;
    return reader;
}

}  // namespace lumbrisk
