/*
 * Recolours 24-bit pixels through lookup tables. A percentage per channel becomes a 256-entry
 * table of rounded, clamped products, and brightness and temperature only choose those
 * percentages. Saturation instead pushes each level away from or toward its luma and hands that
 * rule to the luma-channel table code.
 */
#include "imaging/channel_corrections.h"

#include "common/rounding.h"
#include "imaging/luma_channel_table.h"

namespace lumbrisk {

namespace {

uint8_t ClampedByte(int64_t value)
{
    return static_cast<uint8_t>(ClampValue<int64_t>(value, 0, 255));
}

}  // namespace

std::array<uint8_t, 256> MultiplierTable(int32_t percent)
{
    // The factor is rounded to float before use. At 10 %, level 200 maps to 220 and 240 maps to
    // 264, clamped to 255; at −100 % or less every level maps to 0.
    const auto factor = static_cast<float>(1.0L + static_cast<long double>(percent) / 100);
    std::array<uint8_t, 256> table{};
    for (int index = 0; index < 256; ++index)
        table[static_cast<size_t>(index)] = ClampedByte(RoundHalfEven(static_cast<long double>(index) * factor));
    return table;
}

void ApplyChannelMultipliers(const TBitmapView& source, const TBitmapView& destination, int32_t redPercent,
                             int32_t greenPercent, int32_t bluePercent)
{
    const auto red = MultiplierTable(redPercent);
    const auto green = MultiplierTable(greenPercent);
    const auto blue = MultiplierTable(bluePercent);
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < source.Width; ++x, in += 3, out += 3) {
            // Bytes are taken in blue, green, red order. The loop runs over the source's size, so
            // the destination must be at least that large.
            out[0] = blue[in[0]];
            out[1] = green[in[1]];
            out[2] = red[in[2]];
        }
    }
}

void ApplyBrightness(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    const int32_t percent = value / 2;  // toward zero: Brightness 1 changes nothing
    ApplyChannelMultipliers(source, destination, percent, percent, percent);
}

void ApplyTemperature(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    // Value 10 gives red +1 % and blue −round(2.5) = −2 %.
    const auto red = static_cast<int32_t>(RoundHalfEven(static_cast<long double>(value) / 10));
    const auto blue = static_cast<int32_t>(-RoundHalfEven(static_cast<long double>(value) / 4));
    ApplyChannelMultipliers(source, destination, red, 0, blue);
}

void ApplySaturation(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    // shift[d + 255] = round(d × value / 100) for a channel's distance d from the luma.
    std::array<int32_t, 511> shift{};
    for (int distance = -255; distance <= 255; ++distance)
        shift[static_cast<size_t>(distance + 255)] =
            static_cast<int32_t>(RoundHalfEven(static_cast<long double>(distance) * value / 100));
    // At value 50, level 200 with luma 100 lies 100 above it and moves to 250; at value −100 every
    // level lands on its luma.
    ApplyLumaChannelTable(source, destination, *MakeLumaChannelTable([&](int luma, int level) {
                              return ClampedByte(level + shift[static_cast<size_t>(level - luma + 255)]);
                          }));
}

}  // namespace lumbrisk
