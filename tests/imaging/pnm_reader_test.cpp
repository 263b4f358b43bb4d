/*
 * Runs parameterised checks of the PNM reader: each case gives the file bytes, the expected width,
 * the bits per pixel and the decoded pixels as RGB triplets. The cases cover plain and raw
 * bitmaps, greys and pixmaps, comments inside the header, samples scaled from their maxval to
 * 0..255 and clamped above it, and 16-bit samples.
 */
#include "imaging/formats/pnm_reader.h"

#include <gtest/gtest.h>

#include "picture_test_support.h"

namespace lumbrisk {
namespace {

struct TPnmCase {
    const char* Name;
    std::string Text;
    int32_t Width;
    int32_t BitsPerPixel;
    std::vector<uint8_t> Rgb;
};

// Lets gtest print a failing case by its name instead of by its raw fields.
void PrintTo(const TPnmCase& pnm, std::ostream* out)
{
    *out << pnm.Name;
}

// Pixels of a bitmap written as '1' (black) and '0' (white), rows one after the other.
std::vector<uint8_t> BitRows(std::string_view bits)
{
    std::vector<uint8_t> rgb;
    for (char bit : bits)
        rgb.insert(rgb.end(), 3, bit == '1' ? 0 : 255);
    return rgb;
}

class PnmReader : public ::testing::TestWithParam<TPnmCase> {};

TEST_P(PnmReader, ReadsHeaderAndSamples)
{
    const TPnmCase& pnm = GetParam();
    const std::vector<uint8_t> bytes(pnm.Text.begin(), pnm.Text.end());
    const TDecodedPicture picture = TPnmReader().Read(bytes, "");
    EXPECT_EQ(picture.Bitmap.Width(), pnm.Width);
    EXPECT_EQ(picture.BitsPerPixel, pnm.BitsPerPixel);
    EXPECT_EQ(test::RgbOf(picture.Bitmap).Rgb, pnm.Rgb);
}

// Some scaling examples: 7 of maxval 15 gives 7 × 255 / 15 = 119, and the big-endian 16-bit
// samples 1000 and 500 of maxval 1000 give 255 and 127.5 → 128. A raw bitmap 10 pixels wide spends
// two bytes per row.
const TPnmCase kPnmCases[] = {
    {"PlainBitmapWithCommentsAndNoSeparators",
     "P1\n# comment\n3 # width\n2\n010\n# between rows\n1 1\n0",
     3,
     1,
     {255, 255, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
    {"PlainGreyScaledFromMaxval15", "P2 2 1 15 15 7", 2, 8, {255, 255, 255, 119, 119, 119}},
    {"PlainPixmapWithCommentsInTheHeader", "P3#c\n1#c\n1#c\n255#c\n1 2 3", 1, 24, {1, 2, 3}},
    {"SamplesAboveMaxvalAreClamped", "P2 1 1 10 99", 1, 8, {255, 255, 255}},
    {"RawBitmapRowsArePaddedToAByte", std::string("P4\n10 2\n", 8) + std::string("\x80\x40\x01\xC0", 4), 10, 1,
     BitRows("1000000001"
             "0000000111")},
    {"RawGrey16BitBigEndian", std::string("P5 2 1 1000\n\x03\xE8\x01\xF4", 16), 2, 16, {255, 255, 255, 128, 128, 128}},
    {"RawPixmapCommentBeforeTheLastToken", std::string("P6 1 1\n#x\n255\n\x0A\x14\x1E", 17), 1, 24, {10, 20, 30}},
    {"MaxvalOneStretchesToWhite", "P2 2 1 1 0 1", 2, 8, {0, 0, 0, 255, 255, 255}},
};

// Names each instantiation after its case, so case names must stay letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PnmReader, ::testing::ValuesIn(kPnmCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lumbrisk
