// The band filter against a plain rendering of the rules: every window member looked up by
// mirrored coordinates, sums and medians counted afresh for each pixel, the arithmetic in
// extended precision. Random pictures of odd sizes, wider than a pass of the whole-row loops,
// in both row orders.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "common/rounding.h"
#include "bitmap/bitmap.h"
#include "imaging/pixel_tables.h"
#include "imaging/prefilter_band.h"
#include "imaging/prefilter_kinds.h"
#include "imaging/prefilter_window.h"

namespace lumbrisk {
namespace {

// Random levels, with flat patches so that sums land on exact halves now and then.
TBitmap RandomPicture(int32_t width, int32_t height, TRowOrder order, uint32_t seed)
{
    // The seed makes each picture repeatable; about one draw in four gives 128, and the rest use
    // the draw's top byte.
    std::mt19937 generator(seed);
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t i = 0; i < width * 3; ++i) {
            const uint32_t draw = generator();
            picture.ScanLine(y)[i] = static_cast<uint8_t>(draw % 4 == 0 ? 128 : draw >> 24);
        }
    return picture;
}

struct TWindowValues {
    // Indexed in the bitmap's byte order, blue first.
    std::vector<int32_t> Channels[3];
    std::vector<int32_t> Lumas;
};

TWindowValues WindowAround(const TBitmap& picture, int32_t x, int32_t y, const std::vector<TWindowMember>& members)
{
    TWindowValues values;
    for (const TWindowMember& member : members) {
        // Members outside the picture are read at mirrored coordinates, so edge pixels stand in
        // for the missing ones.
        const uint8_t* pixel = picture.ScanLine(MirrorCoordinate(y + member.Dy, picture.Height())) +
                               3 * MirrorCoordinate(x + member.Dx, picture.Width());
        for (int channel = 0; channel < 3; ++channel)
            values.Channels[channel].push_back(pixel[channel]);
        // Bytes are stored blue, green, red, so they are passed to TableLuma reversed, as red,
        // green, blue.
        values.Lumas.push_back(TableLuma(pixel[2], pixel[1], pixel[0]));
    }
    return values;
}

int32_t Sum(const std::vector<int32_t>& values)
{
    int32_t sum = 0;
    for (int32_t value : values)
        sum += value;
    return sum;
}

// The rank-th largest value.
int32_t Largest(std::vector<int32_t> values, int32_t rank)
{
    // With greater-than ordering, position rank − 1 holds the rank-th largest value; rank 1 is the
    // maximum.
    std::nth_element(values.begin(), values.begin() + (rank - 1), values.end(), std::greater<>());
    return values[static_cast<size_t>(rank - 1)];
}

uint8_t Rounded(long double value)
{
    return static_cast<uint8_t>(RoundHalfEven(value));
}

// Blue, green, red of pixel (x, y) filtered by `kind` at `radius` and `strength`; `members` is
// the disc of that radius.
std::array<uint8_t, 3> ReferencePixel(const TBitmap& picture, int32_t x, int32_t y, int32_t kind, int32_t radius,
                                      int32_t strength, const std::vector<TWindowMember>& members)
{
    const TWindowValues window = WindowAround(picture, x, y, members);
    const auto size = static_cast<int32_t>(window.Lumas.size());
    const uint8_t* own = picture.ScanLine(y) + 3 * x;
    // The reciprocal is rounded to float before widening, so each mean is the sum times a
    // single-precision 1/size, not an exact quotient.
    const long double reciprocal = static_cast<float>(1.0L / size);
    // This is the median's rank: half the window rounded half-even, at least 1. Nine members give
    // 4, 13 give 6 and 1 gives 1.
    const int32_t half = std::max<int32_t>(1, static_cast<int32_t>(RoundHalfEven(size / 2.0L)));
    std::array<uint8_t, 3> out{};
    // For luma equalizing, M is one more than the half-th smallest luma (ascending order, unlike
    // the largest-first medians below). Each channel is scaled by the gain toward it and capped at
    // 255.
    if (kind == 2) {
        std::vector<int32_t> lumas = window.Lumas;
        std::nth_element(lumas.begin(), lumas.begin() + (half - 1), lumas.end());
        const long double reference = 1 + lumas[static_cast<size_t>(half - 1)];
        const long double ownLuma = TableLuma(own[2], own[1], own[0]);
        for (int channel = 0; channel < 3; ++channel) {
            // o × g as one exact fraction: o × (100 (Y + 1) + (M − Y − 1) c) / (100 (Y + 1)).
            const long double numerator = own[channel] * (100 * (ownLuma + 1) + (reference - ownLuma - 1) * strength);
            out[channel] =
                static_cast<uint8_t>(std::min<int64_t>(255, RoundHalfEven(numerator / (100 * (ownLuma + 1)))));
        }
        return out;
    }
    // Per-channel medians, taken as the half-th largest value, serve both noise removal and range
    // equalizing.
    std::array<int32_t, 3> medians{};
    for (int channel = 0; channel < 3; ++channel)
        medians[channel] = Largest(window.Channels[channel], half);
    if (kind == 3) {
        // The threshold rises in three stretches: it equals the strength up to 50, climbs five per
        // step to 150 at 70, then reaches 850 at 100.
        const int32_t threshold = strength <= 50 ? strength
                                  : strength <= 70
                                      ? (strength - 50) * 5 + 50
                                      : static_cast<int32_t>(RoundHalfEven((strength - 70) * 700.0L / 30)) + 150;
        // Each channel adds round(|o − m| × 300 / (o + m)); a channel where both are zero adds
        // nothing, which avoids dividing by zero.
        int32_t deviation = 0;
        for (int channel = 0; channel < 3; ++channel) {
            const int32_t sum = own[channel] + medians[channel];
            if (sum != 0)
                deviation += static_cast<int32_t>(
                    RoundHalfEven(static_cast<long double>(std::abs(own[channel] - medians[channel]) * 300) / sum));
        }
        for (int channel = 0; channel < 3; ++channel)
            out[channel] = static_cast<uint8_t>(deviation <= threshold ? medians[channel] : own[channel]);
        return out;
    }
    for (int channel = 0; channel < 3; ++channel) {
        const long double o = own[channel];
        const long double mean = Sum(window.Channels[channel]) * reciprocal;
        if (kind == 1) {
            // The unsharp-masking weight climbs 0.03 per step to 0.3 at strength 10, then to 0.5
            // at 50 and 0.8 at 100, each rounded to float; the pixel moves that share of the way
            // toward the mean.
            const long double weight = strength <= 10   ? static_cast<float>(0.03L * strength)
                                       : strength <= 50 ? static_cast<float>((30 + 0.5L * (strength - 10)) / 100)
                                                        : static_cast<float>((50 + 0.6L * (strength - 50)) / 100);
            out[channel] = Rounded(o + (mean - o) * weight);
        } else if (kind == 4) {
            // Range equalizing moves the pixel strength percent of the way to its channel median.
            out[channel] = Rounded(o + (medians[channel] - o) * static_cast<float>(strength / 100.0L));
        } else {
            // This is the share of the own value that smoothing keeps: (100 − s) / 100 at radius
            // 1, but (20 − 0.2 s) / 100 when wider, e.g. 0.198 at strength 1.
            const long double weight = radius == 1 ? static_cast<float>((100.0L - strength) / 100)
                                                   : static_cast<float>((20 - 0.2L * strength) / 100);
            out[channel] = Rounded(mean + (o - mean) * weight);
        }
    }
    return out;
}

struct TReferenceCase {
    int32_t Width, Height, Radius;
};

TEST(PrefilterReference, EveryKindMatchesThePlainRulesOnRandomPictures)
{
    // Radius 9 is the widest whose window sums fit 16 bits; radius 12 needs 32.
    const TReferenceCase sizes[] = {{301, 7, 5}, {263, 5, 1}, {271, 4, 2}, {7, 5, 3}, {259, 3, 9}, {53, 27, 12}};
    // Every combination draws a fresh seed, so no two cases filter the same picture.
    uint32_t seed = 1;
    for (const TReferenceCase& size : sizes)
        for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown})
            for (const TPrefilterKindEntry& entry : PrefilterKinds())
                for (const int32_t strength : {1, 37, 100}) {
                    SCOPED_TRACE(testing::Message() << entry.Name << " " << size.Width << "x" << size.Height
                                                    << " radius " << size.Radius << " strength " << strength
                                                    << (order == TRowOrder::TopDown ? " top-down" : " bottom-up"));
                    TBitmap picture = RandomPicture(size.Width, size.Height, order, seed++);
                    // The three-row output band is bottom-up whatever the picture's order; results
                    // are read from it by row index through ScanLine.
                    TBitmap band(size.Width, 3, TPixelFormat::pf24bit, TRowOrder::BottomUp);
                    // Created once per case and handed to each band call of that case in order
                    // from the top.
                    TPrefilterPadding padding;
                    // The reference uses the same disc that the filter is asked for by radius.
                    const std::vector<TWindowMember> members = DiscWindow(size.Radius);
                    TPrefilterBandRequest request;
                    request.Source = ViewOf(picture);
                    request.Radius = size.Radius;
                    request.Strength = strength;
                    request.FilterCode = entry.FilterCode;
                    // Bands of three rows run from the top, and the last may be shorter: height 7
                    // gives bands of 3, 3 and 1 rows.
                    for (int32_t top = 0; top < size.Height; top += 3) {
                        request.Top = top;
                        request.Rows = std::min(3, size.Height - top);
                        PrefilterBand(request, ViewOf(band), padding);
                        for (int32_t row = 0; row < request.Rows; ++row)
                            for (int32_t x = 0; x < size.Width; ++x) {
                                const auto expected =
                                    ReferencePixel(picture, x, top + row, entry.Kind, size.Radius, strength, members);
                                const uint8_t* got = band.ScanLine(row) + 3 * x;
                                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got))
                                    << "pixel " << x << "," << top + row;
                            }
                    }
                }
}

}  // namespace
}  // namespace lumbrisk
