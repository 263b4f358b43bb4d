// A Dr. Halo picture and its palette file, generated in a temporary folder: the palette is
// found beside the picture under the same name whatever the case of either name, whatever
// the header's file type byte says, and a missing or damaged palette leaves the grey ramp.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "tests/imaging/own_readers_support.h"

namespace lumbrisk::test {
namespace {

using TBytes = std::vector<uint8_t>;

constexpr int kWidth = 4;
constexpr int kHeight = 2;
constexpr uint8_t kIndices[kHeight][kWidth] = {{0, 1, 2, 3}, {3, 3, 3, 1}};

void PutLE16(TBytes& bytes, uint32_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Row 0 as literals, row 1 as a run of three and one literal.
TBytes CutFile()
{
    TBytes bytes;
    for (int value : {kWidth, kHeight, 0})
        PutLE16(bytes, value);
    const TBytes rows[] = {{4, kIndices[0][0], kIndices[0][1], kIndices[0][2], kIndices[0][3], 0},
                           {0x83, kIndices[1][0], 1, kIndices[1][3], 0}};
    for (const TBytes& row : rows) {
        PutLE16(bytes, static_cast<uint32_t>(row.size()));
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

// Levels 0..63 per channel; colour i is (10 i, 20 i, 63 − 5 i).
TBytes PaletteFile(uint8_t fileType)
{
    TBytes bytes = {'A', 'H'};
    PutLE16(bytes, 0xE3);  // version
    PutLE16(bytes, 0);     // size
    bytes.insert(bytes.end(), {fileType, 0});
    for (int value : {0, 0, 3, 63, 63, 63})  // board, mode, largest index, largest red, green, blue
        PutLE16(bytes, value);
    for (char letter : std::string("Dr. Halo"))
        bytes.push_back(static_cast<uint8_t>(letter));
    bytes.resize(40, 0);
    for (int index = 0; index < 4; ++index)
        for (int level : {10 * index, 20 * index, 63 - 5 * index})
            PutLE16(bytes, level);
    return bytes;
}

uint8_t Scaled(int level)
{
    return static_cast<uint8_t>((level * 255 + 31) / 63);
}

TRgbImage Coloured()
{
    TRgbImage image{kWidth, kHeight, {}};
    for (const auto& row : kIndices)
        for (uint8_t index : row)
            image.Rgb.insert(image.Rgb.end(), {Scaled(10 * index), Scaled(20 * index), Scaled(63 - 5 * index)});
    return image;
}

TRgbImage Grey()
{
    TRgbImage image{kWidth, kHeight, {}};
    for (const auto& row : kIndices)
        for (uint8_t index : row)
            image.Rgb.insert(image.Rgb.end(), {index, index, index});
    return image;
}

class TFolder {
public:
    TFolder() : Path_(std::filesystem::temp_directory_path() / ("lumbrisk_cut_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(Path_);
        std::filesystem::create_directories(Path_);
    }
    ~TFolder() { std::filesystem::remove_all(Path_); }
    std::filesystem::path Write(const std::string& name, const TBytes& bytes) const
    {
        std::ofstream(Path_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Path_ / name;
    }

private:
    std::filesystem::path Path_;
};

struct TPairCase {
    std::string CutName;
    std::string PaletteName;  // empty: no palette file
    TBytes Palette;
    bool Colour;
};

TEST(CutPalette, PaletteBesideThePictureGivesItsColours)
{
    const TBytes cut = CutFile();
    const TBytes palette = PaletteFile('A');
    TBytes damaged = palette;
    damaged.resize(50);  // the header survives, the colours are cut off
    TBytes notHalo = palette;
    notHalo[0] = 'X';
    const TPairCase cases[] = {
        {"sunset.cut", "sunset.pal", palette, true},
        {"SUNSET.CUT", "SUNSET.PAL", palette, true},
        {"sunset.cut", "SUNSET.PAL", palette, true},
        {"Sunset.Cut", "sunset.Pal", palette, true},
        {"sunset.cut", "sunset.pal", PaletteFile(0x0A), true},
        {"sunset.cut", "sunset.pal", PaletteFile(0), true},
        {"sunset.cut", "", {}, false},
        {"sunset.cut", "sunrise.pal", palette, false},
        {"sunset.cut", "sunset.pal", damaged, false},
        {"sunset.cut", "sunset.pal", notHalo, false},
    };
    for (const TPairCase& pair : cases) {
        SCOPED_TRACE(pair.CutName + " beside " + (pair.PaletteName.empty() ? "nothing" : pair.PaletteName));
        TFolder folder;
        const std::filesystem::path picture = folder.Write(pair.CutName, cut);
        if (!pair.PaletteName.empty())
            folder.Write(pair.PaletteName, pair.Palette);
        const TDecodedPicture decoded = CutReader().Read(cut, picture.string());
        EXPECT_EQ(decoded.BitsPerPixel, 8);
        EXPECT_EQ(LargestDifference(RgbOf(decoded.Bitmap), pair.Colour ? Coloured() : Grey()), 0);
    }
}

TEST(CutPalette, ExactNameWinsOverOtherCases)
{
    TFolder folder;
    const std::filesystem::path picture = folder.Write("sunset.cut", CutFile());
    TBytes other = PaletteFile('A');
    other[12] = 0;  // largest index 0: only colour 0, the rest black
    folder.Write("SUNSET.PAL", other);
    folder.Write("sunset.PAL", PaletteFile('A'));
    const TDecodedPicture decoded = CutReader().Read(CutFile(), picture.string());
    EXPECT_EQ(LargestDifference(RgbOf(decoded.Bitmap), Coloured()), 0);
}

}  // namespace
}  // namespace lumbrisk::test
