#include "imaging/sharpness.h"

#include <array>

#include "common/rounding.h"

namespace lumbrisk {

namespace {

using TWeightTable = std::array<int32_t, 256>;

TWeightTable WeightTable(float weight)
{
    TWeightTable table{};
    for (int index = 0; index < 256; ++index)
        table[static_cast<size_t>(index)] =
            static_cast<int32_t>(RoundHalfEven(256.0L * index * static_cast<long double>(weight)));
    return table;
}

uint8_t ChannelOf(int32_t sum)
{
    if (sum < 0)
        return 0;
    if (sum >= 65536)
        return 255;
    return static_cast<uint8_t>(sum >> 8);
}

}  // namespace

void ApplySharpness(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    const bool sharpen = value >= 0;
    const long double strength = sharpen ? value / 2 : -static_cast<long double>(value);
    const long double cornerBase = sharpen ? -0.3L : 1.0L / 14;
    const long double edgeBase = sharpen ? -0.6L : 2.0L / 14;
    const auto corner = static_cast<float>(strength * cornerBase / 100);
    const auto edge = static_cast<float>(strength * edgeBase / 100);
    float others = 0.0f;
    for (int index = 0; index < 4; ++index)
        others += corner + edge;
    const TWeightTable cornerTable = WeightTable(corner);
    const TWeightTable edgeTable = WeightTable(edge);
    const TWeightTable centreTable = WeightTable(1.0f - others);

    const int32_t width = source.Width;
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* above = source.Row(y > 0 ? y - 1 : 0);
        const uint8_t* middle = source.Row(y);
        const uint8_t* below = source.Row(y + 1 < source.Height ? y + 1 : y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t left = 3 * (x > 0 ? x - 1 : 0);
            const int32_t centre = 3 * x;
            const int32_t right = 3 * (x + 1 < width ? x + 1 : x);
            for (int channel = 0; channel < 3; ++channel) {
                const int32_t sum = cornerTable[above[left + channel]] + edgeTable[above[centre + channel]] +
                                    cornerTable[above[right + channel]] + edgeTable[middle[left + channel]] +
                                    centreTable[middle[centre + channel]] + edgeTable[middle[right + channel]] +
                                    cornerTable[below[left + channel]] + edgeTable[below[centre + channel]] +
                                    cornerTable[below[right + channel]];
                out[centre + channel] = ChannelOf(sum);
            }
        }
    }
}

}  // namespace lumbrisk
