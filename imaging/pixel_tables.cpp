/*
 * Builds the luma tables and the 304-row gain table once, on first call, and maps a wanted gain to
 * a gain row. GainOfRow and GainRow split the rows into the same six bands, and GainTable fills
 * each row from GainOfRow.
 */
#include "imaging/pixel_tables.h"

#include <algorithm>

#include "common/rounding.h"

namespace lumbrisk {

const TLumaTables& LumaTables()
{
    static const TLumaTables tables = [] {
        TLumaTables built{};
        for (int i = 0; i < 256; ++i) {
            // At i = 255 the entries are 76.245 → 76, 149.685 → 150 and 29.07 → 29, so a pixel's
            // three entries sum to at most 255.
            built.R32[i] = static_cast<int32_t>(RoundHalfEven(0.299L * i));
            built.G32[i] = static_cast<int32_t>(RoundHalfEven(0.587L * i));
            built.B32[i] = static_cast<int32_t>(RoundHalfEven(0.114L * i));
            built.R[i] = static_cast<uint8_t>(built.R32[i]);
            built.G[i] = static_cast<uint8_t>(built.G32[i]);
            built.B[i] = static_cast<uint8_t>(built.B32[i]);
        }
        return built;
    }();
    return tables;
}

long double GainOfRow(int row)
{
    if (row <= 200)
        return row / 100.0L;
    if (row <= 280)
        return (row - 180) / 10.0L;  // 2 + 0.1 (r − 200), kept exact as a ratio
    if (row <= 290)
        return row - 270;
    if (row <= 296)
        return 5 * row - 1430;
    if (row <= 301)
        return 10 * row - 2910;
    return row == 302 ? 127 : 255;
}

const TGainTable& GainTable()
{
    static const TGainTable table = [] {
        TGainTable built{};
        for (int row = 0; row < kGainRows; ++row) {
            const long double gain = GainOfRow(row);
            for (int j = 0; j < 256; ++j)
                built[row][j] = static_cast<int32_t>(RoundHalfEven(j * 256.0L * gain));
        }
        return built;
    }();
    return table;
}

int GainRow(float gain)
{
    const long double g = gain;
    auto rounded = [](long double value) { return static_cast<int>(RoundHalfEven(value)); };
    // Each band's limit is the midpoint to the next band's first gain, as 2.05 lies between 2.0
    // and 2.1. Example: 2.3 → 23 + 180 = 203, and GainOfRow(203) = 2.3; 30 → 2 + 290 = 292, which
    // is gain 30.
    if (g <= 2.05L)
        return std::min(rounded(100 * g), 200);
    if (g <= 10.5L)
        return std::min(rounded(10 * g) + 180, 280);
    if (g <= 22.5L)
        return std::min(rounded(g) + 270, 290);
    if (g <= 55)
        return std::min(rounded(0.2L * (g - 20)) + 290, 296);
    if (g <= 112)
        return std::min(rounded(0.1L * (g - 50)) + 296, 301);
    // Gain 120 → round(0.94) = 1 → row 302 (127); gain 200 → round(1.57) = 2 → row 303 (255).
    return std::min(rounded(g / 127) + 301, 303);
}

}  // namespace lumbrisk
