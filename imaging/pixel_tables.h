// Fixed tables shared by the pixel routines: the luma tables and the quantized gain table.
// Both are built once, on first use, and are read-only afterwards.
#pragma once

#include <array>
#include <cstdint>

namespace lumbrisk {

// LumaR[i] = round(0.299 i), LumaG[i] = round(0.587 i), LumaB[i] = round(0.114 i).
struct TLumaTables {
    std::array<uint8_t, 256> R, G, B;
    std::array<int32_t, 256> R32, G32, B32;  // the same values, for histogram code

    // Table luma of a pixel: at most 76 + 150 + 29 = 255. Loops keep the tables at hand and
    // call this rather than TableLuma, which looks the tables up on every call.
    uint8_t Luma(uint8_t red, uint8_t green, uint8_t blue) const
    {
        return static_cast<uint8_t>(R[red] + G[green] + B[blue]);
    }
};
const TLumaTables& LumaTables();

inline uint8_t TableLuma(uint8_t red, uint8_t green, uint8_t blue)
{
    return LumaTables().Luma(red, green, blue);
}

constexpr int kGainRows = 304;
// Row r holds entry[j] = round(j × 256 × g(r)): gains 0..2 by 0.01 (rows 0..200), 2.1..10 by
// 0.1 (201..280), 11..20 (281..290), 25..50 by 5 (291..296), 60..100 by 10 (297..301), 127, 255.
using TGainTable = std::array<std::array<int32_t, 256>, kGainRows>;
const TGainTable& GainTable();

// The gain that row r stands for.
long double GainOfRow(int row);

// Maps a wanted gain (single precision, never negative) to the gain table row that holds it.
int GainRow(float gain);

// A channel value passed through a gain row: min(255, entry[c] >> 8).
inline uint8_t ApplyGainRow(const std::array<int32_t, 256>& row, uint8_t value)
{
    const int32_t scaled = row[value] >> 8;
    return static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
}

}  // namespace lumbrisk
