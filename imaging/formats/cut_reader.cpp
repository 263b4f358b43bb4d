// Dr. Halo CUT: a 6-byte header (width, height, reserved) and per row a 2-byte length with
// run-length packets of 8-bit colour indices (0 ends the row; high bit set repeats the next
// byte, clear copies that many bytes). The colours live in a separate .pal file of the same
// name in the same folder (the pair usually comes from DOS, so the name and the extension
// are matched without regard to case): a 40-byte header starting with "AH", then 16-bit
// red, green, blue triples that never straddle a 512-byte block, scaled by the header's
// maxima. Without a usable palette the indices show as a grey ramp. A CUT file carries no
// signature.
#include "imaging/formats/cut_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "common/text_case.h"
#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "CUT";
constexpr size_t kPaletteHeaderSize = 40;
constexpr size_t kPaletteBlockSize = 512;
constexpr uintmax_t kLargestPaletteFile = 64 * 1024;

using TPalette = std::array<uint32_t, 256>;  // 0x00RRGGBB

// The palette file's colours, or nothing when the file is missing or not a Dr. Halo palette.
std::optional<TPalette> ParsePalette(std::span<const uint8_t> bytes)
{
    // The file type and subtype bytes (6, 7) are not checked: writers disagree on them.
    if (bytes.size() < kPaletteHeaderSize || bytes[0] != 'A' || bytes[1] != 'H')
        return std::nullopt;
    const size_t entries = size_t{LoadU16LE(bytes, 12)} + 1;
    const std::array<uint32_t, 3> maxima{LoadU16LE(bytes, 14), LoadU16LE(bytes, 16), LoadU16LE(bytes, 18)};
    if (entries > 256 || maxima[0] == 0 || maxima[1] == 0 || maxima[2] == 0)
        return std::nullopt;
    TPalette palette{};
    size_t position = kPaletteHeaderSize;
    for (size_t index = 0; index < entries; ++index) {
        if (position % kPaletteBlockSize + 6 > kPaletteBlockSize)
            position += kPaletteBlockSize - position % kPaletteBlockSize;
        if (bytes.size() < position + 6)
            return std::nullopt;
        uint32_t colour = 0;
        for (size_t channel = 0; channel < 3; ++channel) {
            const uint32_t value = std::min<uint32_t>(LoadU16LE(bytes, position + 2 * channel), maxima[channel]);
            colour = colour << 8 | (value * 255 + maxima[channel] / 2) / maxima[channel];
        }
        palette[index] = colour;
        position += 6;
    }
    return palette;
}

// The palette files beside the picture whose name, apart from the extension "pal", equals
// the picture's, both compared without regard to case; an exact "<name>.pal" comes first.
std::vector<std::filesystem::path> PaletteCandidates(const std::filesystem::path& picture)
{
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path folder = picture.has_parent_path() ? picture.parent_path() : ".";
    const std::string stem = picture.stem().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        if (EqualsIgnoringCase(path.extension().string(), ".pal") && EqualsIgnoringCase(path.stem().string(), stem))
            candidates.push_back(path);
    }
    // Exact stems first, then by name, so the choice never depends on the folder's order.
    std::sort(candidates.begin(), candidates.end(), [&stem](const auto& left, const auto& right) {
        return std::pair(left.stem() != stem, left.filename()) < std::pair(right.stem() != stem, right.filename());
    });
    return candidates;
}

std::optional<TPalette> LoadPaletteBeside(const std::string& fileName)
{
    if (fileName.empty())
        return std::nullopt;
    for (const std::filesystem::path& path : PaletteCandidates(fileName)) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (error || size > kLargestPaletteFile)
            continue;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::optional<TPalette> palette = ParsePalette(bytes))
            return palette;
    }
    return std::nullopt;
}

void DecodeRow(std::span<const uint8_t> coded, std::span<uint8_t> row)
{
    size_t in = 0;
    size_t out = 0;
    while (out < row.size()) {
        if (in >= coded.size())
            ThrowDamaged(kLabel, "a row ends early");
        const uint8_t code = coded[in++];
        const size_t count = code & 0x7F;
        if (count == 0)
            ThrowDamaged(kLabel, "a row ends before the picture width");
        if (count > row.size() - out)
            ThrowDamaged(kLabel, "a run goes past the end of its row");
        if (code & 0x80) {
            if (in >= coded.size())
                ThrowDamaged(kLabel, "a row ends early");
            std::fill_n(row.begin() + out, count, coded[in++]);
        } else {
            if (count > coded.size() - in)
                ThrowDamaged(kLabel, "a row ends early");
            std::copy_n(coded.begin() + in, count, row.begin() + out);
            in += count;
        }
        out += count;
    }
}

class TCutReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 12; }
    std::string_view ClassName() const override { return "TCUTGraphic"; }
    std::string_view FormatName() const override { return "Dr. Halo image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 1> kExtensions{"cut"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t>) const override { return false; }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return Header(reader);
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const override
    {
        TByteReader reader(bytes, kLabel);
        const TPictureSize size = Header(reader);
        const int64_t width = size.Width;
        const int64_t height = size.Height;
        CheckPictureSize(width, height);
        // A row needs its length and at least one 2-byte packet per 127 pixels.
        reader.Require(uint64_t(height) * (2 + 2 * ((width + 126) / 127)), "the rows");

        TPalette palette{};
        if (std::optional<TPalette> loaded = LoadPaletteBeside(fileName))
            palette = *loaded;
        else
            for (uint32_t index = 0; index < 256; ++index)
                palette[index] = index * 0x010101u;

        TDecodedPicture picture{NewPictureBitmap(width, height), 8};
        std::vector<uint8_t> indices(static_cast<size_t>(width));
        for (int64_t y = 0; y < height; ++y) {
            const uint16_t length = reader.U16LE();
            DecodeRow(reader.Take(length), indices);
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(y));
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t colour = palette[indices[x]];
                PutRgb(row, x, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour));
            }
        }
        return picture;
    }

private:
    // Width, height and the reserved word; the reader is left at the first row.
    static TPictureSize Header(TByteReader& reader)
    {
        const int64_t width = reader.U16LE();
        const int64_t height = reader.U16LE();
        reader.Skip(2);
        if (width == 0 || height == 0)
            reader.Fail("the picture is empty");
        return {width, height};
    }
};

}  // namespace

const TPictureReader& CutReader()
{
    static const TCutReader reader;
    return reader;
}

}  // namespace lumbrisk
