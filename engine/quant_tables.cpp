/*
 * Turns qualities and equalizer bands into 64-entry quantization tables and stores them in the
 * encoder's six slots. QualityScaling maps a quality to a percentage scale, BuildQuantTable walks
 * the standard table in zigzag order and shapes it by the five bands interpolated between their
 * control points, and SetupQuantTables decides which tables a run needs and files each through
 * AddQuantTable, which clamps the entries. EncoderTables hands the filled slots on as 8-bit
 * tables.
 */
#include "engine/quant_tables.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/rounding.h"
#include "codec/jpeg_error.h"

namespace lumbrisk {

const std::array<uint8_t, 64> kZigzagToNatural = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                  35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                  58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const TQuantTable kStandardLumaTable = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const TQuantTable kStandardChromaTable = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                          24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                          99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

namespace {

// Zigzag positions of the five equalizer control points.
constexpr std::array<int, 5> kControlPoints = {0, 5, 17, 31, 63};
// Band multipliers, single precision as the table builder has always used them.
constexpr std::array<float, 5> kPositiveMultiplier = {1.5f, 1.0f, 1.0f, 1.3f, 1.8f};
constexpr std::array<float, 5> kNegativeMultiplier = {3.0f, 2.0f, 2.2f, 3.0f, 4.0f};

}  // namespace

int QualityScaling(int quality, TComponentKind kind)
{
    // Example: quality 50 gives 250 - 125 = 125 percent; quality 10 for luma gives 4000 / 10 =
    // 400, and quality 3 gives 5000 / 4 = 1250.
    quality = ClampValue(quality, 1, 100);
    if (quality >= 20)
        return static_cast<int>(250 - 2.5 * quality);  // exact in binary, truncation as stated
    if (kind == TComponentKind::Luma)
        return quality >= 5 ? 4000 / quality : 5000 / (quality + 1);
    // Chroma below 20: quality 10 gives 4800 / 15 = 320, quality 2 gives 2100 / 2 = 1050.
    return quality >= 5 ? 4800 / (quality + 5) : 2100 / quality;
}

TQuantTable BuildQuantTable(TComponentKind kind, const TEqualizerBands& bands, int quality, bool fullControl)
{
    const TQuantTable& base = kind == TComponentKind::Luma ? kStandardLumaTable : kStandardChromaTable;
    const bool fullLuma = fullControl && kind == TComponentKind::Luma;

    // Full control: each band is a quality of its own (band + 50), as a single-precision factor.
    // Adjustment: the band value times its multiplier, a percentage to take off the base entry.
    std::array<long double, 5> factor{};
    for (int k = 0; k < 5; ++k) {
        if (fullLuma) {
            // A band of 0 means quality 50, so its factor is 125 * 0.01 = 1.25 and a base entry of
            // 16 becomes 20.
            factor[k] = static_cast<float>(QualityScaling(bands[k] + 50, TComponentKind::Luma) * 0.01L);
        } else {
            const float multiplier = bands[k] >= 0 ? kPositiveMultiplier[k] : kNegativeMultiplier[k];
            // A negative band is weighted by the larger multiplier, so each step down raises
            // entries more than a step up lowers them.
            factor[k] = static_cast<long double>(bands[k]) * multiplier;
        }
    }
    const long double scale = QualityScaling(quality, kind);

    TQuantTable table{};
    int band = 0;
    for (int position = 0; position < 64; ++position) {
        const int next = band == 4 ? 4 : band + 1;
        const long double b = base[kZigzagToNatural[position]];
        // t runs from 0 at one control point to 1 at the next; position 3 in band 0 gives t = 3/5,
        // and position 5 gives 1, so that control point takes band 1's factor exactly.
        const long double t = next == band ? 0.0L
                                           : static_cast<long double>(position - kControlPoints[band]) /
                                                 (kControlPoints[next] - kControlPoints[band]);
        const long double interpolated = factor[band] + (factor[next] - factor[band]) * t;
        int64_t value;
        if (fullLuma) {
            value = RoundHalfEven(b * interpolated);
        } else {
            // Example at quality 50 with all bands 0: base 16 stays 16, and 125 * 16 * 0.01 = 20
            // is the entry.
            const long double adjusted = b - RoundHalfEven(b * 0.01L * interpolated);
            value = RoundHalfEven(scale * adjusted * 0.01L);
        }
        // Entries are clamped to 1..255 and stored at the natural index, so the returned table is
        // in natural order.
        table[kZigzagToNatural[position]] = static_cast<uint8_t>(ClampValue<int64_t>(value, 1, 255));
        // The band advances only after a control point's entry is built, so that point ends one
        // segment and starts the next.
        if (band < 4 && position == kControlPoints[band + 1])
            ++band;
    }
    return table;
}

void TQuantSlots::AddQuantTable(int slot, const TQuantTable& values, int scalePercent, bool baseline)
{
    if (slot < 0 || slot >= kQuantSlots)
        throw EJPEG("Bogus DQT index " + std::to_string(slot));
    TQuantValues scaled{};
    for (int k = 0; k < 64; ++k) {
        // Example: value 11 at scale 150 gives (1650 + 50) / 100 = 17; scale 100 skips the
        // arithmetic.
        int64_t value = scalePercent == 100 ? values[k] : (static_cast<int64_t>(values[k]) * scalePercent + 50) / 100;
        value = ClampValue<int64_t>(value, 1, 32767);
        if (baseline)
            value = std::min<int64_t>(value, 255);
        scaled[k] = static_cast<uint16_t>(value);
    }
    Slots_[slot] = scaled;
}

std::array<std::optional<TQuantTable>, kQuantSlots> TQuantSlots::EncoderTables() const
{
    std::array<std::optional<TQuantTable>, kQuantSlots> tables;
    for (int slot = 0; slot < kQuantSlots; ++slot) {
        if (!Slots_[slot])
            continue;
        TQuantTable& table = tables[slot].emplace();
        for (int k = 0; k < 64; ++k)
            table[k] = static_cast<uint8_t>(std::min<uint16_t>((*Slots_[slot])[k], 255));
    }
    return tables;
}

TQuantSlots SetupQuantTables(const TQuantSetupInput& input)
{
    TQuantSlots slots;
    // Original mode with source tables copies at most six of them unscaled into slots 0, 1, ...
    // and builds nothing else.
    if (input.Mode == cmOriginal && input.SourceTables != nullptr && !input.SourceTables->empty()) {
        const int count = std::min<int>(static_cast<int>(input.SourceTables->size()), kQuantSlots);
        for (int slot = 0; slot < count; ++slot)
            slots.AddQuantTable(slot, (*input.SourceTables)[slot], 100, true);
        return slots;
    }
    int lumQuality = input.LumQuality;
    int chromQuality = input.ChromQuality;
    if (input.Mode == cmOriginal)
        lumQuality = chromQuality = 96;

    TEqualizerBands lumaBands = input.Bands;
    int finestLuma = lumQuality;
    int finestChroma = chromQuality;
    // Slots 0 and 1 must suit both areas, so they take the higher quality and each band's higher
    // value, both of which give smaller entries.
    if (input.Selective) {
        for (int k = 0; k < 5; ++k)
            lumaBands[k] = std::max(input.Bands[k], input.SelBands[k]);
        finestLuma = std::max<int>(lumQuality, input.SelLumQuality);
        finestChroma = std::max<int>(chromQuality, input.SelChromQuality);
    }
    // Chroma tables never get equalizer bands.
    const TEqualizerBands noBands{};
    const auto luma = TComponentKind::Luma;
    const auto chroma = TComponentKind::Chroma;
    slots.AddQuantTable(0, BuildQuantTable(luma, lumaBands, finestLuma, input.FullControl), 100, true);
    slots.AddQuantTable(1, BuildQuantTable(chroma, noBands, finestChroma, input.FullControl), 100, true);
    if (input.Selective) {
        slots.AddQuantTable(2, BuildQuantTable(luma, input.Bands, lumQuality, input.FullControl), 100, true);
        slots.AddQuantTable(3, BuildQuantTable(chroma, noBands, chromQuality, input.FullControl), 100, true);
        slots.AddQuantTable(4, BuildQuantTable(luma, input.SelBands, input.SelLumQuality, input.FullControl), 100,
                            true);
        slots.AddQuantTable(5, BuildQuantTable(chroma, noBands, input.SelChromQuality, input.FullControl), 100, true);
    }
    return slots;
}

}  // namespace lumbrisk
