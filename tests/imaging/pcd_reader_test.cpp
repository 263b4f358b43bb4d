// Photo CD packs built in code: the Photo YCC conversion at known points, the 2 × 2 chroma
// sharing and the four orientations (quarter turns checked against ImageMagick's reading of
// the same packs: 1 puts the stored top-left corner at the bottom left, 3 at the top right).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/imaging/own_readers_support.h"

namespace lumbrisk::test {
namespace {

constexpr size_t kBase = 0x30000;
constexpr size_t kGroup = 2304;
constexpr int kWidth = 768;
constexpr int kHeight = 512;

struct TYcc {
    uint8_t Luma, Chroma1, Chroma2;
};

// A pack whose Base image is `background` except the stored pixel block [0, 2) × [0, 2),
// which is `corner`.
std::vector<uint8_t> Pack(int orientation, TYcc background, TYcc corner)
{
    std::vector<uint8_t> bytes(kBase + kGroup * kHeight / 2);
    std::memcpy(bytes.data() + 0x800, "PCD_IPI", 7);
    bytes[0xE02] = static_cast<uint8_t>(orientation);
    for (int group = 0; group < kHeight / 2; ++group) {
        uint8_t* rows = bytes.data() + kBase + group * kGroup;
        std::memset(rows, background.Luma, 2 * kWidth);
        std::memset(rows + 2 * kWidth, background.Chroma1, kWidth / 2);
        std::memset(rows + 2 * kWidth + kWidth / 2, background.Chroma2, kWidth / 2);
    }
    uint8_t* first = bytes.data() + kBase;
    first[0] = first[1] = first[kWidth] = first[kWidth + 1] = corner.Luma;
    first[2 * kWidth] = corner.Chroma1;
    first[2 * kWidth + kWidth / 2] = corner.Chroma2;
    return bytes;
}

std::array<int, 3> RgbAt(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
    return {pixel[2], pixel[1], pixel[0]};
}

TEST(PcdReader, PhotoYccToRgbAtKnownPoints)
{
    struct TCase {
        TYcc Ycc;
        std::array<int, 3> Rgb;
    };
    // Neutral chroma (156, 137) leaves grey 1.3584 × Y; chroma offsets follow the
    // difference equations; results beyond 0..255 clip.
    const TCase cases[] = {
        {{0, 156, 137}, {0, 0, 0}},         {{100, 156, 137}, {136, 136, 136}},  // 135.84
        {{188, 156, 137}, {255, 255, 255}},                                      // 255.38
        {{255, 156, 137}, {255, 255, 255}},                                      // highlight clipped
        {{100, 166, 137}, {136, 132, 158}},                                      // blue +22.179, green −4.30
        {{100, 156, 147}, {154, 127, 136}},                                      // red +18.215, green −9.27
        {{10, 100, 100}, {0, 72, 0}},  // red −53.8 and blue −110.6 clip to 0
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.Ycc.Luma) + "," + std::to_string(testCase.Ycc.Chroma1) + "," +
                     std::to_string(testCase.Ycc.Chroma2));
        const TDecodedPicture picture = PcdReader().Read(Pack(0, testCase.Ycc, testCase.Ycc), "");
        EXPECT_EQ(RgbAt(picture.Bitmap, 0, 0), testCase.Rgb);
        EXPECT_EQ(picture.BitsPerPixel, 24);
    }
}

TEST(PcdReader, OrientationTurnsThePicture)
{
    struct TCase {
        int Orientation;
        int Width, Height;
        int CornerX, CornerY;  // where the stored top-left block lands (its outer pixel)
    };
    const TCase cases[] = {
        {0, 768, 512, 0, 0},
        {1, 512, 768, 0, 767},
        {2, 768, 512, 767, 511},
        {3, 512, 768, 511, 0},
    };
    const TYcc dark{20, 156, 137};
    const TYcc bright{180, 156, 137};
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Orientation);
        const TDecodedPicture picture = PcdReader().Read(Pack(testCase.Orientation, dark, bright), "");
        ASSERT_EQ(picture.Bitmap.Width(), testCase.Width);
        ASSERT_EQ(picture.Bitmap.Height(), testCase.Height);
        EXPECT_EQ(RgbAt(picture.Bitmap, testCase.CornerX, testCase.CornerY)[0], 245);
        // The block is 2 × 2, so the pixel two steps further in along both axes is dark.
        const int insideX = testCase.CornerX == 0 ? 2 : testCase.CornerX - 2;
        const int insideY = testCase.CornerY == 0 ? 2 : testCase.CornerY - 2;
        EXPECT_EQ(RgbAt(picture.Bitmap, insideX, insideY)[0], 27);
    }
}

TEST(PcdReader, ChromaIsSharedByTwoByTwoPixels)
{
    std::vector<uint8_t> bytes = Pack(0, {100, 156, 137}, {100, 156, 137});
    bytes[kBase + 2 * kWidth + 1] = 200;  // chroma 1 of pixels x 2..3, rows 0..1
    const TDecodedPicture picture = PcdReader().Read(bytes, "");
    EXPECT_EQ(RgbAt(picture.Bitmap, 1, 1), (std::array<int, 3>{136, 136, 136}));
    EXPECT_EQ(RgbAt(picture.Bitmap, 2, 0), RgbAt(picture.Bitmap, 3, 1));
    EXPECT_EQ(RgbAt(picture.Bitmap, 2, 0)[2], 233);  // 135.84 + 2.2179 × 44 = 233.43
    EXPECT_EQ(RgbAt(picture.Bitmap, 2, 2), (std::array<int, 3>{136, 136, 136}));
}

TEST(PcdReader, DamagedAndForeignPacksAreRefused)
{
    const std::vector<uint8_t> good = Pack(0, {100, 156, 137}, {100, 156, 137});
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> withoutSignature = good;
    withoutSignature[0x800] = 'X';
    std::vector<uint8_t> overview(4096);
    std::memcpy(overview.data(), "PCD_OPA", 7);
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 0x1000);
    for (const std::vector<uint8_t>* bytes :
         std::initializer_list<const std::vector<uint8_t>*>{&cut, &withoutSignature, &overview, &headerOnly})
        EXPECT_THROW(PcdReader().Read(*bytes, ""), EPictureRead);
    EXPECT_TRUE(PcdReader().MatchesContent(HeadOf(good)));
    EXPECT_TRUE(PcdReader().MatchesContent(HeadOf(overview)));
    EXPECT_FALSE(PcdReader().MatchesContent(HeadOf(withoutSignature)));
    EXPECT_FALSE(PcdReader().MatchesContent({good.data(), 0x805}));
}

}  // namespace
}  // namespace lumbrisk::test
