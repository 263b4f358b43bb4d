// The corrections against a plain rendering of their rules, pixel by pixel in extended
// precision: random pictures of odd sizes in both row orders, a separate destination and in
// place, over the whole range of values.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "common/rounding.h"
#include "imaging/channel_corrections.h"
#include "imaging/contrast.h"
#include "imaging/pixel_helpers.h"
#include "imaging/pixel_tables.h"
#include "imaging/sharpness.h"
#include "pattern_bitmap.h"

namespace lumbrisk {
namespace {

using testing::SamePixels;

// The same seed gives the same picture: each of a row's 3 × width bytes takes the top eight bits
// of the next mt19937 output, and the row padding is left as it is.
TBitmap RandomPicture(int32_t width, int32_t height, TRowOrder order, uint32_t seed)
{
    std::mt19937 generator(seed);
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t i = 0; i < width * 3; ++i)
            picture.ScanLine(y)[i] = static_cast<uint8_t>(generator() >> 24);
    return picture;
}

// Saturates rather than wraps: -3 gives 0 and 300 gives 255.
uint8_t Clamped(int64_t value)
{
    return static_cast<uint8_t>(ClampValue<int64_t>(value, 0, 255));
}

// Pixels are stored blue, green, red, so byte 2 indexes the red table; the luma is the sum of the
// three table entries.
int32_t LumaOf(const uint8_t* pixel)
{
    const TLumaTables& luma = LumaTables();
    return luma.R[pixel[2]] + luma.G[pixel[1]] + luma.B[pixel[0]];
}

// Each pixel from the source pixel alone.
TBitmap PerPixel(const TBitmap& source, const std::function<void(const uint8_t*, uint8_t*)>& rule)
{
    TBitmap result(source.Width(), source.Height(), TPixelFormat::pf24bit, source.RowOrder());
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            rule(source.ScanLine(y) + 3 * x, result.ScanLine(y) + 3 * x);
    return result;
}

// Percents are in stored order blue, green, red; each factor is rounded to float, then the long
// double product is rounded half to even and clamped, so at 50 percent a 3 becomes 4.5 and then 4,
// and a 5 becomes 7.5 and then 8.
TBitmap ReferenceMultipliers(const TBitmap& source, std::array<int32_t, 3> percents)
{
    return PerPixel(source, [&](const uint8_t* in, uint8_t* out) {
        for (int channel = 0; channel < 3; ++channel) {
            const auto factor = static_cast<float>(1.0L + percents[static_cast<size_t>(channel)] / 100.0L);
            out[channel] = Clamped(RoundHalfEven(in[channel] * static_cast<long double>(factor)));
        }
    });
}

// Moves each channel away from the luma by value percent of its distance: at -100 every channel
// becomes the luma, a grey, and at 0 the pixel is unchanged.
TBitmap ReferenceSaturation(const TBitmap& source, int32_t value)
{
    return PerPixel(source, [&](const uint8_t* in, uint8_t* out) {
        const int32_t luma = LumaOf(in);
        for (int channel = 0; channel < 3; ++channel)
            out[channel] =
                Clamped(in[channel] + RoundHalfEven(static_cast<long double>(in[channel] - luma) * value / 100));
    });
}

// The pixel's luma picks an entry of gains, which picks a GainTable row; each channel looks itself
// up in that row, is shifted right by eight bits and is capped at 255.
TBitmap ReferenceLumaGains(const TBitmap& source, const TGainRows& gains)
{
    return PerPixel(source, [&](const uint8_t* in, uint8_t* out) {
        const auto& row = GainTable()[static_cast<size_t>(gains[static_cast<size_t>(LumaOf(in))])];
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(std::min(255, row[in[channel]] >> 8));
    });
}

// Negative values use the median gains alone; others blend source and equalized picture by
// min(value, 100) percent taken as a float, so 0 gives the source back and 100 the equalized
// picture.
TBitmap ReferenceContrast(const TBitmap& source, int32_t value)
{
    TBitmap copy = source;
    const THistogram histogram = LumaHistogram(ViewOf(copy));
    if (value < 0)
        return ReferenceLumaGains(source, MedianGains(histogram, value));
    const TBitmap equalized = ReferenceLumaGains(source, EqualizingGains(histogram));
    const long double factor = static_cast<float>(std::min(value, 100) / 100.0f);
    TBitmap result = equalized;
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t i = 0; i < 3 * source.Width(); ++i) {
            const int32_t from = source.ScanLine(y)[i];
            result.ScanLine(y)[i] =
                static_cast<uint8_t>(RoundHalfEven(from + factor * (equalized.ScanLine(y)[i] - from)));
        }
    return result;
}

TBitmap ReferenceSharpness(const TBitmap& source, int32_t value)
{
    const bool sharpen = value >= 0;
    const long double strength = sharpen ? value / 2 : -static_cast<long double>(value);
    const auto corner = static_cast<float>(strength * (sharpen ? -0.3L : 1.0L / 14) / 100);
    const auto edge = static_cast<float>(strength * (sharpen ? -0.6L : 2.0L / 14) / 100);
    // The four corner-and-edge pairs are summed in float in this order, and the centre takes what
    // remains of 1.
    float others = 0.0f;
    for (int index = 0; index < 4; ++index)
        others += corner + edge;
    const float centre = 1.0f - others;
    // Each neighbour's share is rounded half to even on its own, in units of 1/256, before the
    // shares are summed.
    auto term = [](float weight, int32_t level) {
        return static_cast<int32_t>(RoundHalfEven(256.0L * level * static_cast<long double>(weight)));
    };
    TBitmap result(source.Width(), source.Height(), TPixelFormat::pf24bit, source.RowOrder());
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            for (int channel = 0; channel < 3; ++channel) {
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        // Neighbours beyond the border repeat the nearest edge pixel; in a 1 x 1
                        // picture all nine are the pixel itself.
                        const int32_t level = source.ScanLine(ClampValue(
                            y + dy, 0, source.Height() - 1))[3 * ClampValue(x + dx, 0, source.Width() - 1) + channel];
                        sum += term(dx == 0 && dy == 0 ? centre : dx == 0 || dy == 0 ? edge : corner, level);
                    }
                // Negative sums give 0, sums of 65536 and up give 255, and the others drop their
                // low eight bits.
                result.ScanLine(y)[3 * x + channel] = sum < 0 ? 0 : sum >= 65536 ? 255 : static_cast<uint8_t>(sum >> 8);
            }
    return result;
}

using TOperation = std::function<void(const TBitmapView&, const TBitmapView&)>;

// Operation writes from the first view into the second; Reference computes the expected picture
// from the source bitmap.
struct TCorrectionCase {
    std::string Name;
    TOperation Operation;
    std::function<TBitmap(const TBitmap&)> Reference;
};

// Six corrections at eleven values each, 66 cases, covering both ends, zero, its neighbours and
// odd values between.
std::vector<TCorrectionCase> Cases()
{
    std::vector<TCorrectionCase> cases;
    for (const int32_t value : {-100, -77, -30, -1, 0, 1, 2, 45, 60, 99, 100}) {
        const std::string suffix = " " + std::to_string(value);
        cases.push_back({"brightness" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) { ApplyBrightness(in, out, value); },
                         [=](const TBitmap& in) {
                             // Integer halving truncates toward zero: -77 gives -38 percent, 45
                             // gives 22, and both 1 and -1 give 0.
                             return ReferenceMultipliers(in, {value / 2, value / 2, value / 2});
                         }});
        cases.push_back({"temperature" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) { ApplyTemperature(in, out, value); },
                         [=](const TBitmap& in) {
                             // Red gets value / 10 and blue minus value / 4, each rounded half to
                             // even: at -30 red is -3 and blue +8, since -7.5 rounds to -8; at 45
                             // red is 4, from 4.5.
                             const auto red = static_cast<int32_t>(RoundHalfEven(value / 10.0L));
                             const auto blue = static_cast<int32_t>(-RoundHalfEven(value / 4.0L));
                             return ReferenceMultipliers(in, {blue, 0, red});
                         }});
        cases.push_back({"levels" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) {
                             // The operation's three arguments land on stored channels 2, 1, 0, so
                             // value goes to red and 100 - value to blue; at -77 green gets 25.
                             ApplyChannelMultipliers(in, out, value, -value / 3, 100 - value);
                         },
                         [=](const TBitmap& in) {
                             return ReferenceMultipliers(in, {100 - value, -value / 3, value});
                         }});
        cases.push_back({"saturation" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) { ApplySaturation(in, out, value); },
                         [=](const TBitmap& in) { return ReferenceSaturation(in, value); }});
        cases.push_back({"sharpness" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) { ApplySharpness(in, out, value); },
                         [=](const TBitmap& in) { return ReferenceSharpness(in, value); }});
        cases.push_back({"contrast" + suffix,
                         [=](const TBitmapView& in, const TBitmapView& out) { ApplyContrast(in, out, value); },
                         [=](const TBitmap& in) { return ReferenceContrast(in, value); }});
    }
    return cases;
}

TEST(CorrectionsReference, EveryKindMatchesThePlainRulesOnRandomPictures)
{
    // The rows of all four widths (111, 3, 6 and 393 bytes) need padding, and in 1 x 1 and 2 x 5
    // every pixel lies on a border.
    const std::array<std::array<int32_t, 2>, 4> sizes = {{{37, 23}, {1, 1}, {2, 5}, {131, 3}}};
    // Incremented per run, so each run gets its own picture and the whole test repeats exactly.
    uint32_t seed = 7;
    for (const TCorrectionCase& test : Cases())
        for (const auto& size : sizes)
            for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
                SCOPED_TRACE(test.Name + " " + std::to_string(size[0]) + "x" + std::to_string(size[1]) +
                             (order == TRowOrder::TopDown ? " top-down" : " bottom-up"));
                TBitmap source = RandomPicture(size[0], size[1], order, seed++);
                const TBitmap expected = test.Reference(source);
                // The destination has the other row order, so the operation must reach rows
                // through the views rather than by walking memory.
                TBitmap result(size[0], size[1], TPixelFormat::pf24bit,
                               order == TRowOrder::TopDown ? TRowOrder::BottomUp : TRowOrder::TopDown);
                test.Operation(ViewOf(source), ViewOf(result));
                EXPECT_TRUE(SamePixels(result, expected)) << "into a separate bitmap";
                // Same view for input and output: the result must still match while the source is
                // being overwritten.
                test.Operation(ViewOf(source), ViewOf(source));
                EXPECT_TRUE(SamePixels(source, expected)) << "in place";
            }
}

}  // namespace
}  // namespace lumbrisk
