/*
 * Checks that each modification kind, run through ModificationKindOf(kind)->Apply, changes pixels
 * in the way expected. Covered are the per-channel multipliers, saturation around the table luma,
 * sharpness with replicated edges, contrast through the median and equalizing gains, and
 * independence from row order and destination bitmap. Applied runs one kind on a copy of a
 * picture. EveryChannelFollows compares every channel of the before and after pictures against a
 * rule, and Scaled gives a multiplier's expected value. Channels are stored blue, green, red at
 * three bytes per pixel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/rounding.h"
#include "imaging/channel_corrections.h"
#include "imaging/contrast.h"
#include "imaging/modification_kinds.h"
#include "imaging/pixel_tables.h"
#include "imaging/sharpness.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;
using testing::PatternBitmap;
using testing::SamePixels;

// Value2 and Value3 default to 0 because only the colour-levels cases use them.
TBitmap Applied(uint8_t kind, int32_t value1, const TBitmap& picture, int32_t value2 = 0, int32_t value3 = 0)
{
    // The kind works on a copy, so the caller's picture stays as the reference for comparisons.
    TBitmap working = picture;
    TModifierEntry entry;
    entry.ModifyType = kind;
    entry.Value1 = value1;
    entry.Value2 = value2;
    entry.Value3 = value3;
    // The source view and the destination are the same bitmap, so this is an in-place application.
    ModificationKindOf(kind)->Apply(entry, ViewOf(working), working);
    return working;
}

// Every channel of every pixel through one function of (channel index, value).
template <typename ChannelRule>
bool EveryChannelFollows(const TBitmap& before, const TBitmap& after, ChannelRule rule)
{
    // Reads only the first three bytes of each pixel at a stride of 3, so both bitmaps must be
    // 24-bit and the same size. It stops at the first mismatch.
    for (int32_t y = 0; y < before.Height(); ++y)
        for (int32_t x = 0; x < before.Width(); ++x)
            for (int channel = 0; channel < 3; ++channel)
                if (after.ScanLine(y)[3 * x + channel] != rule(channel, before.ScanLine(y)[3 * x + channel]))
                    return false;
    return true;
}

// The product is rounded half to even and clamped to 0..255. For example, 100 × 1.25 gives 125,
// and 220 × 1.25 gives 275, which is clamped to 255. An f-suffixed factor such as 1.1f keeps float
// precision after it converts to long double.
uint8_t Scaled(uint8_t value, long double factor)
{
    return static_cast<uint8_t>(ClampValue<int64_t>(RoundHalfEven(value * factor), 0, 255));
}

// The brightness expectations fit a factor of 1 + trunc(v / 2) / 100: 50 gives 1.25 and −100 gives
// 0.5. For colour levels (20, −40, 100), the expectations fit 1 + v / 100, with Value1 on red,
// Value2 on green and Value3 on blue.
TEST(Corrections, MultipliersScaleTheirChannels)
{
    const TBitmap picture = PatternBitmap(16, 16, TRowOrder::BottomUp);
    EXPECT_TRUE(EveryChannelFollows(picture, Applied(mtBrightness, 50, picture),
                                    [](int, uint8_t value) { return Scaled(value, 1.25L); }));
    EXPECT_TRUE(EveryChannelFollows(picture, Applied(mtBrightness, -100, picture),
                                    [](int, uint8_t value) { return Scaled(value, 0.5L); }));
    EXPECT_TRUE(SamePixels(Applied(mtBrightness, 1, picture), picture));  // trunc(1/2) = 0
    // Temperature 100: red × 1.10, blue × 0.75; −100: red × 0.90, blue × 1.25 (blue, green, red order).
    EXPECT_TRUE(EveryChannelFollows(picture, Applied(mtTemperature, 100, picture), [](int channel, uint8_t value) {
        return channel == 0 ? Scaled(value, 0.75L) : channel == 2 ? Scaled(value, 1.1f) : value;
    }));
    EXPECT_TRUE(EveryChannelFollows(picture, Applied(mtTemperature, -100, picture), [](int channel, uint8_t value) {
        return channel == 0 ? Scaled(value, 1.25L) : channel == 2 ? Scaled(value, 0.9f) : value;
    }));
    EXPECT_TRUE(
        EveryChannelFollows(picture, Applied(mtColorLevels, 20, picture, -40, 100), [](int channel, uint8_t value) {
            return channel == 0 ? Scaled(value, 2.0L) : channel == 1 ? Scaled(value, 0.6f) : Scaled(value, 1.2f);
        }));
}

TEST(Corrections, SaturationMovesChannelsAroundTheTableLuma)
{
    // A pure red of blue 0, green 0, red 255 has table luma 76. At −100 every channel lands on
    // that luma, giving grey.
    const TBitmap red = FlatBitmap(3, 2, TRowOrder::TopDown, 0, 0, 255);
    const TBitmap grey = Applied(mtSaturation, -100, red);
    EXPECT_TRUE(SamePixels(grey, FlatBitmap(3, 2, TRowOrder::TopDown, 76, 76, 76)));

    // +50 on (blue 90, green 100, red 200): luma 60 + 59 + 10 = 129; distances −39, −29, 71 move
    // by round(−19.5) = −20, round(−14.5) = −14, round(35.5) = 36 (halves to even).
    const TBitmap colour = FlatBitmap(1, 1, TRowOrder::BottomUp, 90, 100, 200);
    const TBitmap stronger = Applied(mtSaturation, 50, colour);
    EXPECT_EQ(stronger.ScanLine(0)[0], 70);
    EXPECT_EQ(stronger.ScanLine(0)[1], 86);
    EXPECT_EQ(stronger.ScanLine(0)[2], 236);
    // At +100 red moves by its whole distance of 71, to 271, which is clamped.
    EXPECT_EQ(Applied(mtSaturation, 100, colour).ScanLine(0)[2], 255);  // clamped
}

// A strength of 0 leaves every kind without effect, whatever the pattern.
TEST(Corrections, ZeroStrengthsKeepThePicture)
{
    const TBitmap picture = PatternBitmap(17, 9, TRowOrder::BottomUp);
    EXPECT_TRUE(SamePixels(Applied(mtContrast, 0, picture), picture));
    EXPECT_TRUE(SamePixels(Applied(mtSharpness, 0, picture), picture));
    EXPECT_TRUE(SamePixels(Applied(mtSharpness, 1, picture), picture));  // trunc(1/2) = 0
    EXPECT_TRUE(SamePixels(Applied(mtSaturation, 0, picture), picture));
    EXPECT_TRUE(SamePixels(Applied(mtTemperature, 0, picture), picture));
}

// The picture with a one-pixel border copied from its edge pixels.
TBitmap WithReplicatedBorder(const TBitmap& picture)
{
    // Each output position is clamped back into the source. With width 7, bordered columns 0 and 1
    // both copy column 0, and column 8 copies column 6.
    TBitmap bordered(picture.Width() + 2, picture.Height() + 2);
    for (int32_t y = 0; y < bordered.Height(); ++y)
        for (int32_t x = 0; x < bordered.Width(); ++x) {
            const int32_t sourceX = ClampValue(x - 1, 0, picture.Width() - 1);
            const int32_t sourceY = ClampValue(y - 1, 0, picture.Height() - 1);
            std::copy_n(picture.ScanLine(sourceY) + 3 * sourceX, 3, bordered.ScanLine(y) + 3 * x);
        }
    return bordered;
}

// The filtered edge pixels must equal the interior of the filtered bordered picture: row y against
// bordered row y + 1, starting one pixel in (3 bytes). So the edges behave as if their outer
// neighbours repeated them.
TEST(Corrections, SharpnessReplicatesTheEdgePixels)
{
    const TBitmap picture = PatternBitmap(7, 5, TRowOrder::BottomUp, 3);
    for (int32_t value : {100, 37, -20, -100}) {
        SCOPED_TRACE(value);
        const TBitmap result = Applied(mtSharpness, value, picture);
        const TBitmap borderedResult = Applied(mtSharpness, value, WithReplicatedBorder(picture));
        for (int32_t y = 0; y < picture.Height(); ++y)
            ASSERT_TRUE(std::equal(result.ScanLine(y), result.ScanLine(y) + 3 * picture.Width(),
                                   borderedResult.ScanLine(y + 1) + 3));
    }
    // Blurring at full strength: centre 1/7, edges 1/7, corners 1/14; a lone bright pixel spreads.
    TBitmap dot = FlatBitmap(3, 3, TRowOrder::TopDown, 0, 0, 0);
    // Only the middle pixel, at row 1 and column 1, gets 140 in all three channels.
    std::fill_n(dot.ScanLine(1) + 3, 3, 140);
    const TBitmap blurred = Applied(mtSharpness, -100, dot);
    // The centre keeps 140 / 7 = 20.
    EXPECT_EQ(blurred.ScanLine(1)[3], 20);
    // An edge neighbour gets 140 / 7 = 20.
    EXPECT_EQ(blurred.ScanLine(0)[3], 20);
    // A corner gets 140 / 14 = 10.
    EXPECT_EQ(blurred.ScanLine(0)[0], 10);
}

TEST(Corrections, WeakerContrastPullsLumaTowardTheMedian)
{
    // Half the pixels at grey 50 and half at 200: the median is 50, so 200 takes the gain
    // 1 − 0.5 × (1 − 50/200) = 0.625, row 62 (halves to even): 200 × 0.62 = 124.
    TBitmap picture = FlatBitmap(4, 2, TRowOrder::BottomUp, 200, 200, 200);
    // The first 12 bytes are row 0's four pixels, so row 0 is grey 50 and row 1 stays 200.
    std::fill_n(picture.ScanLine(0), 12, 50);
    const TBitmap weaker = Applied(mtContrast, -100, picture);
    // A level at the median gets the gain 1 − 0.5 × (1 − 50/50) = 1, so it is unchanged.
    EXPECT_EQ(weaker.ScanLine(0)[0], 50);
    EXPECT_EQ(weaker.ScanLine(1)[0], 124);
}

TEST(Corrections, StrongerContrastEqualizesWithinEachLevelsSpanAndIsReproducible)
{
    // 300 of the 400 pixels sit at level 50, which is the 3/4 the comment below relies on.
    THistogram histogram{};
    histogram[50] = 300;
    histogram[200] = 100;
    const TGainRows gains = EqualizingGains(histogram);
    // Level 50 holds the first 3/4 of the pixels: its target lies in 0..192; level 200 in 192..255.
    const long double dark = GainOfRow(gains[50]) * 50;
    const long double bright = GainOfRow(gains[200]) * 200;
    EXPECT_LE(dark, 192 + 0.5L);
    EXPECT_GE(bright, 192 - 1.0L);
    // The empty levels 0 and 1 get identical rows.
    EXPECT_EQ(gains[0], gains[1]);
    // Recomputing from the same histogram must give identical rows.
    EXPECT_EQ(EqualizingGains(histogram), gains);

    // A partial strength is the full result blended into the source.
    const TBitmap picture = PatternBitmap(12, 10, TRowOrder::TopDown, 5);
    const TBitmap full = Applied(mtContrast, 100, picture);
    // A second run at full strength must reproduce the first exactly.
    EXPECT_TRUE(SamePixels(Applied(mtContrast, 100, picture), full));
    const TBitmap half = Applied(mtContrast, 50, picture);
    // The counter relies on EveryChannelFollows visiting y, then x, then channel, in order. With
    // width 12 there are 36 bytes per row, so index 40 means x = 13 % 12 = 1, y = 1 and channel 1.
    EXPECT_TRUE(EveryChannelFollows(picture, half, [&, index = 0](int, uint8_t value) mutable {
        const int32_t x = (index / 3) % 12, y = index / 36, channel = index % 3;
        ++index;
        const uint8_t equalized = full.ScanLine(y)[3 * x + channel];
        return static_cast<uint8_t>(RoundHalfEven(value + 0.5f * (equalized - value)));
    }));
}

// One kind and the three values to apply with it.
struct TKindCase {
    uint8_t Kind;
    int32_t Value1, Value2, Value3;
};

TEST(Corrections, EveryKindGivesTheSameResultForEitherRowOrderAndInPlace)
{
    const std::vector<TKindCase> cases = {
        {mtBrightness, 60, 0, 0},  {mtBrightness, -33, 0, 0}, {mtColorLevels, 10, -50, 90}, {mtSaturation, 70, 0, 0},
        {mtSaturation, -45, 0, 0}, {mtTemperature, 55, 0, 0}, {mtTemperature, -80, 0, 0},   {mtSharpness, 90, 0, 0},
        {mtSharpness, -60, 0, 0},  {mtContrast, 75, 0, 0},    {mtContrast, -70, 0, 0},
    };
    const TBitmap bottomUp = PatternBitmap(19, 13, TRowOrder::BottomUp, 9);
    const TBitmap topDown = PatternBitmap(19, 13, TRowOrder::TopDown, 9);
    for (const TKindCase& item : cases) {
        const TModificationKind* kind = ModificationKindOf(item.Kind);
        SCOPED_TRACE(std::string(kind->Name) + " " + std::to_string(item.Value1));
        // Stops the test before a missing Apply would be called.
        ASSERT_NE(kind->Apply, nullptr);
        const TBitmap expected = Applied(item.Kind, item.Value1, bottomUp, item.Value2, item.Value3);
        // Rules out a case that would pass because it changes nothing.
        EXPECT_FALSE(SamePixels(expected, bottomUp));
        EXPECT_TRUE(SamePixels(Applied(item.Kind, item.Value1, topDown, item.Value2, item.Value3), expected));
        // From a separate source into a working bitmap of another size and order.
        TModifierEntry entry{item.Value1, item.Value2, item.Value3, 0, item.Kind, false};
        TBitmap source = topDown;
        // The destination's 3 × 3 size and top-down order differ from the source's, and they must
        // not change the result.
        TBitmap working(3, 3, TPixelFormat::pf24bit, TRowOrder::TopDown);
        kind->Apply(entry, ViewOf(source), working);
        EXPECT_TRUE(SamePixels(working, expected));
        // Applying from a separate source must leave that source untouched.
        EXPECT_TRUE(SamePixels(source, topDown));
    }
}

}  // namespace
}  // namespace lumbrisk
