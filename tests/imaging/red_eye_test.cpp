/*
 * Tests the red-eye correction at three levels. The first is the colour rule applied to one pixel.
 * The second is the circle test that decides which pixels of a spot's square change. The third is
 * the spot list, which places, reuses, reorders and resizes spots and redraws the result from an
 * untouched source. Each fixture test runs for both row orders, so the results must not depend on
 * how rows lie in memory.
 */
#include "imaging/red_eye.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "imaging/red_eye_spots.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;
using testing::SamePixels;

struct TRgb {
    uint8_t Red, Green, Blue;
    friend bool operator==(const TRgb&, const TRgb&) = default;
};

// The pixel is handed over as blue, green, red, which is the byte order RemoveRedEye edits in
// place, and is converted back to RGB for the comparison.
TRgb RuleApplied(TRgb colour)
{
    uint8_t pixel[3] = {colour.Blue, colour.Green, colour.Red};
    RemoveRedEye(pixel);
    return {pixel[2], pixel[1], pixel[0]};
}

TEST(RedEyePixelRule, EachBandOfRednessGetsItsTreatment)
{
    // Each row gives an input colour, the colour the rule must produce, and the luma and threshold
    // comparison that picks its band.
    const struct {
        TRgb Input, Expected;
        const char* Why;
    } cases[] = {
        {{255, 0, 0}, {37, 37, 37}, "Y 76 <= 171: dark grey round(0.49 x 76)"},
        {{200, 120, 110}, {143, 143, 143}, "134 < Y 143 <= 152: grey of its luma"},
        {{30, 5, 5}, {6, 6, 6}, "dark but Y 12 < round(0.68 x 30): still strongly red"},
        {{100, 100, 100}, {100, 100, 100}, "grey: Y above 0.86 R"},
        {{0, 0, 0}, {0, 0, 0}, "black stays black"},
        {{10, 10, 10}, {10, 10, 10}, "dark and not red: Y 10 >= round(6.8) = 7"},
        {{200, 140, 50}, {148, 148, 148}, "Y round(147.68) = 148 <= round(0.76 x 200) = 152"},
        {{200, 170, 120}, {200, 170, 120}, "Y 173 > round(0.86 x 200) = 172: unchanged"},
        {{200, 165, 120}, {180, 165, 120}, "Y 170 <= 172: red lowered by a tenth"},
        {{255, 255, 255}, {255, 255, 255}, "white"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(RuleApplied(testCase.Input), testCase.Expected) << testCase.Why;
}

TEST(RedEyeCircle, OutlineOfTheInscribedCircleIsLeftOut)
{
    // radius 1: the centre alone; radius 3: a 5-wide disc inside the 7-pixel square
    EXPECT_TRUE(InsideRedEyeCircle(0, 0, 1));
    // At radius 1 the 3-pixel square keeps only its centre, because every other pixel lies on the
    // outline.
    EXPECT_FALSE(InsideRedEyeCircle(1, 0, 1));
    EXPECT_TRUE(InsideRedEyeCircle(2, 0, 3));
    EXPECT_FALSE(InsideRedEyeCircle(3, 0, 3));
    EXPECT_TRUE(InsideRedEyeCircle(1, 1, 3));
    EXPECT_FALSE(InsideRedEyeCircle(2, 2, 3));
    // For every radius up to 18, each pixel on the square's border (dx = ±r or dy = ±r) must be
    // outside the circle.
    for (int32_t radius = 1; radius <= 18; ++radius)
        for (int32_t offset = -radius; offset <= radius; ++offset) {
            EXPECT_FALSE(InsideRedEyeCircle(radius, offset, radius)) << radius;
            EXPECT_FALSE(InsideRedEyeCircle(offset, -radius, radius)) << radius;
        }
}

// Red pixels in the square become grey exactly inside the circle; the picture's edges clip.
TEST(CorrectRedEyeSpot, ChangesOnlyTheCircleWhateverTheRowOrder)
{
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
        // The bytes 0, 0, 255 are pure red in blue-green-red order. The rule turns this red into
        // the 37 grey of the first rule case.
        const TBitmap source = FlatBitmap(20, 12, order, 0, 0, 255);
        for (const TRedEyeSpot spot : {TRedEyeSpot{8, 5, 4}, TRedEyeSpot{1, 10, 5}}) {
            // The destination starts at grey 9, so a 9 shows a pixel the correction never touched.
            // A pixel in the square but outside the circle must get the source's red back, and a
            // pixel inside the circle must become 37. The spot at (1, 10) with radius 5 reaches
            // past the left edge and past row 11, so that clipping is covered too.
            TBitmap after = FlatBitmap(20, 12, order, 9, 9, 9);
            TBitmap sourceCopy = source;
            CorrectRedEyeSpot(ViewOf(sourceCopy), ViewOf(after), spot);
            for (int32_t y = 0; y < 12; ++y)
                for (int32_t x = 0; x < 20; ++x) {
                    const uint8_t* pixel = after.ScanLine(y) + 3 * x;
                    const bool inSquare = std::abs(x - spot.X) <= spot.Radius && std::abs(y - spot.Y) <= spot.Radius;
                    const bool inCircle = InsideRedEyeCircle(x - spot.X, y - spot.Y, spot.Radius);
                    const std::array<uint8_t, 3> expected = inCircle   ? std::array<uint8_t, 3>{37, 37, 37}
                                                            : inSquare ? std::array<uint8_t, 3>{0, 0, 255}
                                                                       : std::array<uint8_t, 3>{9, 9, 9};
                    EXPECT_EQ((std::array<uint8_t, 3>{pixel[0], pixel[1], pixel[2]}), expected)
                        << x << "," << y << " spot " << spot.X << "," << spot.Y;
                }
            // The correction must read the source without changing it.
            EXPECT_TRUE(SamePixels(sourceCopy, source));
        }
    }
}

class RedEyeSpotsTest : public ::testing::TestWithParam<TRowOrder> {
protected:
    // Both bitmaps start as the same red picture, so After only differs from Source where the spot
    // list has drawn.
    TBitmap Source = FlatBitmap(60, 40, GetParam(), 0, 0, 255);
    TBitmap After = FlatBitmap(60, 40, GetParam(), 0, 0, 255);
    TRedEyeSpots Spots;

    bool Press(int32_t x, int32_t y, int32_t radius)
    {
        return Spots.Press(ViewOf(Source), ViewOf(After), x, y, radius);
    }
    // The picture that correcting exactly these spots in order gives.
    TBitmap Expected(const std::vector<TRedEyeSpot>& spots)
    {
        // Each spot is redrawn in list order from a copy of Source. A later spot's square
        // overwrites whatever an earlier one wrote there, so the order of the list matters as much
        // as its contents.
        TBitmap expected = Source;
        for (const TRedEyeSpot& spot : spots)
            CorrectRedEyeSpot(ViewOf(Source), ViewOf(expected), spot);
        return expected;
    }
};

TEST_P(RedEyeSpotsTest, PressNearAListedSpotReplacesItAndRestoresItsSquare)
{
    ASSERT_TRUE(Press(10, 10, 5));
    ASSERT_TRUE(Press(45, 20, 5));
    // Within 2r = 8 of the first spot (distance²: 36 + 16 = 52 <= 64): it is reused, moved last.
    ASSERT_TRUE(Press(16, 14, 4));
    EXPECT_EQ(Spots.Spots(), (std::vector<TRedEyeSpot>{{45, 20, 5}, {16, 14, 4}}));
    EXPECT_TRUE(SamePixels(After, Expected({{45, 20, 5}, {16, 14, 4}})));

    // The same place again with another radius: still one spot there.
    ASSERT_TRUE(Press(16, 14, 7));
    EXPECT_EQ(Spots.Spots(), (std::vector<TRedEyeSpot>{{45, 20, 5}, {16, 14, 7}}));
    EXPECT_TRUE(SamePixels(After, Expected({{45, 20, 5}, {16, 14, 7}})));
}

TEST_P(RedEyeSpotsTest, FarPressAppendsAndPressOutsideDoesNothing)
{
    ASSERT_TRUE(Press(10, 10, 3));
    ASSERT_TRUE(Press(17, 10, 3));  // distance 7 > 2r = 6
    EXPECT_EQ(Spots.Spots().size(), 2u);
    // x = 60 is one past the last column of the 60-wide picture, and x = −1 is one before the
    // first. Both presses return false and leave the list and the pixels as they were.
    EXPECT_FALSE(Press(60, 10, 3));
    EXPECT_FALSE(Press(-1, 10, 3));
    EXPECT_EQ(Spots.Spots().size(), 2u);
    EXPECT_TRUE(SamePixels(After, Expected({{10, 10, 3}, {17, 10, 3}})));
}

TEST_P(RedEyeSpotsTest, LatestOfSeveralNearSpotsIsTheOneReusedAndExchangedWithTheLast)
{
    ASSERT_TRUE(Press(10, 10, 2));
    ASSERT_TRUE(Press(15, 10, 2));  // 5 away: beyond 2r = 4
    ASSERT_TRUE(Press(40, 30, 2));
    ASSERT_EQ(Spots.Spots().size(), 3u);
    // Both listed spots near (13, 10) lie within 4; the later one, (15, 10), is reused and
    // exchanges places with the last spot.
    ASSERT_TRUE(Press(13, 10, 2));
    EXPECT_EQ(Spots.Spots(), (std::vector<TRedEyeSpot>{{10, 10, 2}, {40, 30, 2}, {13, 10, 2}}));
    EXPECT_TRUE(SamePixels(After, Expected({{10, 10, 2}, {40, 30, 2}, {13, 10, 2}})));
}

TEST_P(RedEyeSpotsTest, SliderChangesTheLastSpotOnlyWhenItIsInView)
{
    ASSERT_TRUE(Press(10, 10, 6));
    // Spot (10, 10) falls outside the view that starts at x = 20, so the slider changes nothing
    // and returns false.
    EXPECT_FALSE(Spots.ChangeRadius(ViewOf(Source), ViewOf(After), 2, TRect{20, 0, 60, 40}));
    EXPECT_EQ(Spots.Spots().back().Radius, 6);
    ASSERT_TRUE(Spots.ChangeRadius(ViewOf(Source), ViewOf(After), 2, TRect{0, 0, 30, 30}));
    EXPECT_EQ(Spots.Spots(), (std::vector<TRedEyeSpot>{{10, 10, 2}}));
    EXPECT_TRUE(SamePixels(After, Expected({{10, 10, 2}})));
    Spots.Clear();
    // After Clear there is no last spot, so a radius change has nothing to act on.
    EXPECT_FALSE(Spots.ChangeRadius(ViewOf(Source), ViewOf(After), 3, TRect{0, 0, 60, 40}));
}

INSTANTIATE_TEST_SUITE_P(RowOrders, RedEyeSpotsTest, ::testing::Values(TRowOrder::BottomUp, TRowOrder::TopDown));

TEST(RedEyeSlider, RightEndGivesTheSmallestRadius)
{
    // The slider runs the other way from the radius, which is 19 minus the position: 5 gives 14,
    // 18 gives 1 and 1 gives 18.
    EXPECT_EQ(RedEyeRadiusFromSlider(5), 14);
    EXPECT_EQ(RedEyeRadiusFromSlider(18), 1);
    EXPECT_EQ(RedEyeRadiusFromSlider(1), 18);
}

}  // namespace
}  // namespace lumbrisk
