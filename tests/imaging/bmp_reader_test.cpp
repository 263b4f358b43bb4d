// Hand-built bitmaps for what the independent encoder does not write: RLE escapes, RLE4,
// top-down rows, custom BITFIELDS masks, short palettes.
#include "imaging/formats/bmp_reader.h"

#include <gtest/gtest.h>

#include "picture_test_support.h"

namespace lumbrisk {
namespace {

void PutLE(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

// A file with a 40-byte header; `extra` (masks) follows the header, then the palette.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint32_t>& palette, const std::vector<uint8_t>& pixels,
                             const std::vector<uint32_t>& masks = {})
{
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(masks.size() + palette.size());
    std::vector<uint8_t> bytes = {'B', 'M'};
    PutLE(bytes, offset + static_cast<uint32_t>(pixels.size()), 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, offset, 4);
    PutLE(bytes, 40, 4);
    PutLE(bytes, static_cast<uint32_t>(width), 4);
    PutLE(bytes, static_cast<uint32_t>(height), 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, bits, 2);
    PutLE(bytes, compression, 4);
    PutLE(bytes, static_cast<uint32_t>(pixels.size()), 4);
    PutLE(bytes, 0, 4);  // horizontal resolution
    PutLE(bytes, 0, 4);  // vertical resolution
    PutLE(bytes, static_cast<uint32_t>(palette.size()), 4);
    PutLE(bytes, 0, 4);
    for (uint32_t mask : masks)
        PutLE(bytes, mask, 4);
    for (uint32_t color : palette)  // 0x00RRGGBB stored as B, G, R, 0
        PutLE(bytes, color, 4);
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

std::vector<uint8_t> ReadRgb(const std::vector<uint8_t>& bytes)
{
    return test::RgbOf(TBmpReader().Read(bytes, "").Bitmap).Rgb;
}

// Palette of the RLE cases: 0 black, 1 red, 2 green, 3 blue, 4 white, 5 grey.
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080};

std::vector<uint8_t> Colors(std::initializer_list<int> indices)
{
    std::vector<uint8_t> rgb;
    for (int index : indices)
        for (int shift : {16, 8, 0})
            rgb.push_back(static_cast<uint8_t>(kPalette[static_cast<size_t>(index)] >> shift));
    return rgb;
}

TEST(BmpReader, Rle8EscapesAreFollowedAndClipped)
{
    const std::vector<uint8_t> data = {
        2, 1, 5, 2, 0, 0,  // bottom row: two reds, a run of five greens cut at the edge, end of line
        0, 3, 3, 2, 1, 0,  // absolute run of three, padded
        0, 2, 0, 1,        // delta: same column, one row up
        1, 3, 0, 1};       // one blue, end of bitmap
    const auto bytes = MakeBmp(4, 3, 8, 1, kPalette, data);
    EXPECT_EQ(ReadRgb(bytes), Colors({0, 0, 0, 3, 3, 2, 1, 0, 1, 1, 2, 2}));
}

TEST(BmpReader, Rle4RunsAndAbsoluteRuns)
{
    const std::vector<uint8_t> data = {3, 0x12, 0, 3, 0x34, 0x50, 0, 1};
    EXPECT_EQ(ReadRgb(MakeBmp(5, 1, 4, 2, kPalette, data)), Colors({1, 2, 1, 3, 4}));
}

TEST(BmpReader, NegativeHeightMeansTopDownRows)
{
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    EXPECT_EQ(ReadRgb(MakeBmp(2, -2, 24, 0, {}, pixels)),
              (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    // Bottom-up: the same bytes give the rows the other way round.
    EXPECT_EQ(ReadRgb(MakeBmp(2, 2, 24, 0, {}, pixels)), (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

TEST(BmpReader, BitfieldMasksAreScaledWithRounding)
{
    const std::vector<uint8_t> pixels = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84};
    EXPECT_EQ(ReadRgb(MakeBmp(4, 1, 16, 3, {}, pixels, {0xF800, 0x07E0, 0x001F})),
              (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132}));
    // 32-bit with red in the lowest byte.
    const std::vector<uint8_t> wide = {10, 20, 30, 40};
    EXPECT_EQ(ReadRgb(MakeBmp(1, 1, 32, 3, {}, wide, {0x0000FF, 0x00FF00, 0xFF0000})),
              (std::vector<uint8_t>{10, 20, 30}));
}

TEST(BmpReader, IndicesBeyondAShortPaletteAreBlackAndTheLastRowMayLackPadding)
{
    const std::vector<uint8_t> pixels = {1, 5, 0, 0, 0, 1};  // second row cut after its pixels
    EXPECT_EQ(ReadRgb(MakeBmp(2, 2, 8, 0, {0xFFFFFF, 0x0000FF}, pixels)), Colors({4, 3, 3, 0}));
}

TEST(BmpReader, StoredDepthIsReported)
{
    EXPECT_EQ(TBmpReader().Read(MakeBmp(1, 1, 4, 0, kPalette, {0x10, 0, 0, 0}), "").BitsPerPixel, 4);
}

}  // namespace
}  // namespace lumbrisk
