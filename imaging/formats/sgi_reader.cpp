// SGI images: a 512-byte big-endian header, then channel planes whose rows run from the
// bottom up, either verbatim or run-length coded through a table of row offsets and lengths
// (rows may share coded data). 1 or 2 bytes per sample; 1 channel grey, 2 grey and alpha,
// 3 RGB, 4 RGB and alpha; alpha is composited on white.
#include "imaging/formats/sgi_reader.h"

#include <array>
#include <vector>

#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "SGI";
constexpr size_t kHeaderSize = 512;
constexpr uint16_t kMagic = 474;

// One coded row into `row` (samples of `unitBytes` bytes each): a unit's low 7 bits count,
// 0 ends the row; with the high bit set that many units follow literally, else the next unit
// repeats that many times.
void DecodeRow(std::span<const uint8_t> coded, int unitBytes, std::span<uint16_t> row)
{
    // Both counters index spans, so reading and writing stay bounds-checked against coded and row.
    size_t in = 0;
    size_t out = 0;
    // Reads one 1-byte unit or one 2-byte big-endian unit, and throws if fewer than unitBytes
    // bytes remain.
    const auto nextUnit = [&]() -> uint16_t {
        if (coded.size() - in < size_t(unitBytes))
            ThrowDamaged(kLabel, "a coded row ends early");
        const uint16_t unit = unitBytes == 1 ? coded[in] : LoadU16BE(coded, in);
        in += unitBytes;
        return unit;
    };
    for (;;) {
        const uint16_t unit = nextUnit();
        // Only the low 7 bits count, even with 2-byte units: unit 0x83 copies the next 3 units
        // literally, and 0x05 repeats the next unit 5 times.
        const size_t count = unit & 0x7F;
        // After a zero count the row must be exactly full; a row that ends short throws below.
        if (count == 0)
            break;
        // This is checked before the loops write, so no run can overrun row.
        if (count > row.size() - out)
            ThrowDamaged(kLabel, "a run goes past the end of its row");
        if (unit & 0x80) {
            for (size_t index = 0; index < count; ++index)
                row[out++] = nextUnit();
        } else {
            const uint16_t value = nextUnit();
            for (size_t index = 0; index < count; ++index)
                row[out++] = value;
        }
    }
    if (out != row.size())
        ThrowDamaged(kLabel, "a coded row is shorter than the picture width");
}

class TSgiReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 14; }
    std::string_view ClassName() const override { return "TSGIGraphic"; }
    std::string_view FormatName() const override { return "SGI image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 4> kExtensions{"sgi", "rgb", "rgba", "bw"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        if (head.size() < 6)
            return false;
        const uint16_t dimension = LoadU16BE(head, 4);
        // Requires magic 474, storage 0 (verbatim) or 1 (run-length), 1 or 2 bytes per sample, and
        // a dimension from 1 to 3.
        return LoadU16BE(head, 0) == kMagic && head[2] <= 1 && (head[3] == 1 || head[3] == 2) && dimension >= 1 &&
               dimension <= 3;
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return SizeOf(reader, Header(reader));
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const std::span<const uint8_t> header = Header(reader);
        const bool runLengthCoded = header[2] == 1;
        const int unitBytes = header[3];
        const uint16_t dimension = LoadU16BE(header, 4);
        const TPictureSize size = SizeOf(reader, header);
        const int64_t width = size.Width;
        const int64_t height = size.Height;
        // Only a three-dimensional header supplies a channel count at offset 10; dimensions 1 and
        // 2 always give one channel.
        const int64_t channels = dimension == 3 ? LoadU16BE(header, 10) : 1;
        CheckPictureSize(width, height);
        // The 4-byte field at offset 104 must be 0, and any other value is refused with its number
        // in the message.
        if (LoadU32BE(header, 104) != 0)
            throw EPictureRead("Unsupported SGI colour map kind " + std::to_string(LoadU32BE(header, 104)));
        if (channels < 1 || channels > 4)
            throw EPictureRead("Unsupported SGI channel count " + std::to_string(channels));

        // For example, 100 rows with 4 channels make 400 stored rows, and each verbatim row is
        // width × unitBytes bytes.
        const size_t rowCount = static_cast<size_t>(height * channels);
        const size_t rowBytes = static_cast<size_t>(width) * unitBytes;
        // Index = row + channel × height; filled once the file is known to hold the tables.
        std::vector<std::span<const uint8_t>> codedRows;
        if (runLengthCoded) {
            // Two tables of rowCount 4-byte big-endian values follow the header: all row starts,
            // then all row lengths.
            const std::span<const uint8_t> starts = reader.Take(4 * uint64_t(rowCount));
            const std::span<const uint8_t> lengths = reader.Take(4 * uint64_t(rowCount));
            codedRows.resize(rowCount);
            // Starts are file offsets, so rows may share or reorder coded data; every span is
            // fetched through At before any decoding begins.
            for (size_t index = 0; index < rowCount; ++index)
                codedRows[index] = reader.At(LoadU32BE(starts, 4 * index), LoadU32BE(lengths, 4 * index));
        } else {
            // This is checked before the spans are taken, so the whole image's size is known to
            // fit the file.
            reader.Require(uint64_t(rowBytes) * rowCount, "the pixel data");
            codedRows.resize(rowCount);
            // Verbatim planes lie channel after channel, each a block of height rows, which
            // matches the row + channel × height index.
            for (size_t index = 0; index < rowCount; ++index)
                codedRows[index] = reader.Take(rowBytes);
        }

        // The reported depth is 8 × bytes per sample × channels, for example 48 for 16-bit RGB.
        TDecodedPicture picture{NewPictureBitmap(width, height), int32_t(8 * unitBytes * channels)};
        std::vector<uint16_t> samples(static_cast<size_t>(width * channels));
        for (int64_t storedRow = 0; storedRow < height; ++storedRow) {
            for (int64_t channel = 0; channel < channels; ++channel) {
                const std::span<const uint8_t> coded = codedRows[storedRow + channel * height];
                const std::span<uint16_t> target(samples.data() + channel * width, static_cast<size_t>(width));
                if (runLengthCoded) {
                    DecodeRow(coded, unitBytes, target);
                } else {
                    // Two-byte verbatim samples are read big-endian.
                    for (int64_t x = 0; x < width; ++x)
                        target[x] = unitBytes == 1 ? coded[x] : LoadU16BE(coded, 2 * x);
                }
            }
            const auto sample = [&](int64_t channel, int64_t x) -> uint8_t {
                const uint16_t value = samples[channel * width + x];
                // Two-byte samples are narrowed to 8 bits through Sample16To8, while one-byte
                // samples pass unchanged.
                return unitBytes == 1 ? static_cast<uint8_t>(value) : Sample16To8(value);
            };
            // Stored row 0 becomes the bitmap's last scan line, which turns bottom-up storage into
            // top-down order.
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(height - 1 - storedRow));
            const bool colour = channels >= 3;
            // With 2 or 4 channels the last channel is alpha, so a grey-plus-alpha file reads
            // alpha from channel 1.
            const bool hasAlpha = channels == 2 || channels == 4;
            for (int64_t x = 0; x < width; ++x) {
                // The local alpha's address is passed only when hasAlpha is set, and a null
                // pointer is passed otherwise.
                const uint8_t alpha = hasAlpha ? sample(channels - 1, x) : 0;
                PutChannelSamples(row, x, colour, sample(0, x), colour ? sample(1, x) : 0, colour ? sample(2, x) : 0,
                                  hasAlpha ? &alpha : nullptr);
            }
        }
        return picture;
    }

private:
    std::span<const uint8_t> Header(TByteReader& reader) const
    {
        const std::span<const uint8_t> header = reader.Take(kHeaderSize);
        // The header goes through the content test itself, so Read and ReadSize accept only what
        // detection accepts.
        if (!MatchesContent(header))
            reader.Fail("not an SGI header");
        return header;
    }

    // A one-dimensional picture is a single row.
    static TPictureSize SizeOf(const TByteReader& reader, std::span<const uint8_t> header)
    {
        // Width comes from offset 6 and height from offset 8 only for dimension 2 or 3, so
        // dimension 1 with width 512 gives 512 × 1.
        const TPictureSize size{LoadU16BE(header, 6), LoadU16BE(header, 4) >= 2 ? LoadU16BE(header, 8) : 1};
        if (size.Width == 0 || size.Height == 0)
            reader.Fail("the picture is empty");
        return size;
    }
};

}  // namespace

const TPictureReader& SgiReader()
{
    // The reader is built on first use, and the registry stores its address.
    static const TSgiReader reader;
    return reader;
}

}  // namespace lumbrisk
