/*
 * Tests the quantization table code. QualityScaling maps a quality and a component kind to a scale
 * factor. BuildQuantTable turns a quality and five equalizer bands into a 64-entry table.
 * TQuantSlots stores scaled tables in numbered slots, and SetupQuantTables fills those slots from
 * a setup input. The later tests build their expected tables with BuildQuantTable itself, so they
 * check which settings reach which slot rather than the table values.
 */
#include "engine/quant_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace lumbrisk {
namespace {

constexpr auto kLuma = TComponentKind::Luma;
constexpr auto kChroma = TComponentKind::Chroma;
// All five bands at zero, the neutral equalizer setting that band effects are measured against.
const TEqualizerBands kNoBands{};

TEST(QualityScaling, ValuesAtTheBandEdges)
{
    struct Case {
        int quality;
        TComponentKind kind;
        int scale;
    };
    // Luma and chroma follow different curves below quality 20, for example 2500 against 2100 at
    // quality 1, and both give 200 at quality 20. Qualities outside 1..100 are clamped: 0 and −7
    // scale like 1, and 101 and 255 like 100.
    for (const Case& c :
         {Case{1, kLuma, 2500}, Case{4, kLuma, 1000}, Case{5, kLuma, 800}, Case{19, kLuma, 210}, Case{20, kLuma, 200},
          Case{50, kLuma, 125}, Case{75, kLuma, 62}, Case{100, kLuma, 0}, Case{1, kChroma, 2100}, Case{4, kChroma, 525},
          Case{5, kChroma, 480}, Case{19, kChroma, 200}, Case{20, kChroma, 200}, Case{51, kChroma, 122},
          Case{0, kLuma, 2500}, Case{-7, kChroma, 2100}, Case{101, kLuma, 0}, Case{255, kChroma, 0}})
        EXPECT_EQ(QualityScaling(c.quality, c.kind), c.scale) << c.quality;
}

TEST(BuildQuantTable, QualityFiftyTables)
{
    const TQuantTable luma = BuildQuantTable(kLuma, kNoBands, 50, false);
    const TQuantTable chroma = BuildQuantTable(kChroma, kNoBands, 50, false);
    // Only the first eight entries are checked, against the known quality-50 rows of each kind.
    EXPECT_TRUE(std::equal(luma.begin(), luma.begin() + 8, std::begin({20, 14, 12, 20, 30, 50, 64, 76})));
    EXPECT_TRUE(std::equal(chroma.begin(), chroma.begin() + 8, std::begin({21, 22, 30, 59, 124, 124, 124, 124})));
}

TEST(BuildQuantTable, EqualizerBandsShapeTheLumaTable)
{
    // Band 0 at +50 drives entry 0 down from 20 to 5, and band 4 at −50 pushes the last row up to
    // saturate at 255.
    const TQuantTable table = BuildQuantTable(kLuma, {50, 0, 0, 0, -50}, 50, false);
    EXPECT_EQ(table[0], 5);
    const uint8_t lastRow[] = {112, 151, 245, 255, 255, 255, 255, 255};
    EXPECT_TRUE(std::equal(table.begin() + 56, table.end(), lastRow));
    // The middle control points at zero leave their entries as at plain quality 50.
    const TQuantTable plain = BuildQuantTable(kLuma, kNoBands, 50, false);
    // Zigzag position 17 lies between the outer control points, so with the middle bands at zero
    // it keeps its plain quality-50 value.
    EXPECT_EQ(table[kZigzagToNatural[17]], plain[kZigzagToNatural[17]]);
}

TEST(BuildQuantTable, FullControlAtZeroBandsEqualsAdjustmentAtQualityFifty)
{
    // With full control and zero bands the quality argument is ignored for luma: quality 7 gives
    // the plain quality-50 table.
    EXPECT_EQ(BuildQuantTable(kLuma, kNoBands, 50, false), BuildQuantTable(kLuma, kNoBands, 7, true));
    // Chroma never takes the equalizer's full control.
    EXPECT_EQ(BuildQuantTable(kChroma, kNoBands, 30, true), BuildQuantTable(kChroma, kNoBands, 30, false));
}

TEST(BuildQuantTable, ExtremeQualities)
{
    struct Case {
        TComponentKind kind;
        int quality;
        uint8_t every;
    };
    // Quality 100 gives 1 everywhere for both kinds. Out-of-range qualities clamp: 250 acts as
    // 100, and −3 as 1, where every chroma entry saturates at 255.
    for (const Case& c : {Case{kLuma, 100, 1}, Case{kChroma, 100, 1}, Case{kChroma, 1, 255}, Case{kLuma, 250, 1},
                          Case{kChroma, -3, 255}}) {
        const TQuantTable table = BuildQuantTable(c.kind, kNoBands, c.quality, false);
        EXPECT_TRUE(std::all_of(table.begin(), table.end(), [&](uint8_t v) { return v == c.every; })) << c.quality;
    }
}

TEST(AddQuantTable, ScalesClampsAndRefusesBadSlots)
{
    TQuantTable values{};
    // Entry 0 at zero and entry 1 at 3 expose the lower clamp and the rounding, and 200 overflows
    // 255 once scaled by 150 %.
    values.fill(200);
    values[0] = 0;
    values[1] = 3;
    TQuantSlots slots;
    // Scale 100 keeps each value but raises the zero to 1.
    slots.AddQuantTable(5, values, 100, true);
    EXPECT_EQ(slots.Slot(5)[0], 1);  // raised to 1
    EXPECT_EQ(slots.Slot(5)[2], 200);
    slots.AddQuantTable(2, values, 150, true);
    EXPECT_EQ(slots.Slot(2)[1], 5);    // (3 × 150 + 50) div 100
    EXPECT_EQ(slots.Slot(2)[2], 255);  // 300 clamped by the baseline switch
    slots.AddQuantTable(3, values, 150, false);
    // Without the baseline switch the scaled 300 is stored as it is, so slot values can exceed a
    // byte.
    EXPECT_EQ(slots.Slot(3)[2], 300);
    EXPECT_FALSE(slots.Has(4));
    // Slot 5 was accepted, but slots 6 and −1 are refused with an exception.
    EXPECT_THROW(slots.AddQuantTable(6, values, 100, true), std::exception);
    EXPECT_THROW(slots.AddQuantTable(-1, values, 100, true), std::exception);
}

TEST(SetupQuantTables, SelectiveTakesTheFinerSettingsForTheFileTables)
{
    TQuantSetupInput input;
    input.LumQuality = 40;
    input.ChromQuality = 70;
    input.Bands = {10, -20, 0, 0, 5};
    input.Selective = true;
    input.SelLumQuality = 60;
    input.SelChromQuality = 20;
    input.SelBands = {-5, 30, 0, 0, -10};
    // Selective setup fills six slots: 0 and 1 hold the file tables, 2 and 3 the base area, and 4
    // and 5 the selected area.
    const TQuantSlots slots = SetupQuantTables(input);
    // Slots hold wider values than the 8-bit tables, so each table is widened before comparing.
    auto asValues = [](const TQuantTable& table) {
        TQuantValues values{};
        std::copy(table.begin(), table.end(), values.begin());
        return values;
    };
    // Slot 0 takes the finer luma setting of the two areas: quality 60 over 40, and each band's
    // maximum, for example max(−20, 30) = 30.
    EXPECT_EQ(slots.Slot(0), asValues(BuildQuantTable(kLuma, {10, 30, 0, 0, 5}, 60, false)));
    // Chroma tables are built without bands, and slot 1 takes the larger chroma quality, 70 over
    // 20.
    EXPECT_EQ(slots.Slot(1), asValues(BuildQuantTable(kChroma, kNoBands, 70, false)));
    EXPECT_EQ(slots.Slot(2), asValues(BuildQuantTable(kLuma, input.Bands, 40, false)));
    EXPECT_EQ(slots.Slot(3), asValues(BuildQuantTable(kChroma, kNoBands, 70, false)));
    EXPECT_EQ(slots.Slot(4), asValues(BuildQuantTable(kLuma, input.SelBands, 60, false)));
    EXPECT_EQ(slots.Slot(5), asValues(BuildQuantTable(kChroma, kNoBands, 20, false)));

    // Without selective mode the base tables alone go into slot 0, and slot 2 stays empty.
    input.Selective = false;
    const TQuantSlots plain = SetupQuantTables(input);
    EXPECT_EQ(plain.Slot(0), asValues(BuildQuantTable(kLuma, input.Bands, 40, false)));
    EXPECT_FALSE(plain.Has(2));
}

TEST(SetupQuantTables, OriginalModeUsesTheSourceTablesOrQualityNinetySix)
{
    // Three source tables are filled with 2, 3 and 4 so that each slot can be told apart.
    std::vector<TQuantTable> source(3);
    for (int t = 0; t < 3; ++t)
        source[t].fill(static_cast<uint8_t>(t + 2));
    TQuantSetupInput input;
    input.Mode = cmOriginal;
    input.SourceTables = &source;
    const TQuantSlots slots = SetupQuantTables(input);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(slots.Slot(t)[10], t + 2);
    // Original mode fills only as many slots as there are source tables.
    EXPECT_FALSE(slots.Has(3));

    // Without source tables, original mode falls back to quality-96 tables for luma and chroma.
    input.SourceTables = nullptr;
    const TQuantSlots noSource = SetupQuantTables(input);
    EXPECT_EQ(noSource.Slot(0)[0], BuildQuantTable(kLuma, kNoBands, 96, false)[0]);
    EXPECT_EQ(noSource.Slot(1)[0], BuildQuantTable(kChroma, kNoBands, 96, false)[0]);
}

}  // namespace
}  // namespace lumbrisk
