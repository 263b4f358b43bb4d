/*
 * Checks the lookup tables for pixel arithmetic: the table luma of each primary, the row a gain is
 * filed under together with that row's gain, and gain-table entries stored as value × gain × 256
 * that are clipped to 255 when applied.
 */
#include "imaging/pixel_tables.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(PixelTables, TableLumaOfWhiteBlackAndRed)
{
    EXPECT_EQ(TableLuma(255, 255, 255), 255);
    EXPECT_EQ(TableLuma(0, 0, 0), 0);
    // Red, green and blue weigh 76, 150 and 29, which add up to 255, so white maps to 255; the red
    // table's last entry holds the same 76.
    EXPECT_EQ(TableLuma(255, 0, 0), 76);
    EXPECT_EQ(TableLuma(0, 255, 0), 150);
    EXPECT_EQ(TableLuma(0, 0, 255), 29);
    EXPECT_EQ(LumaTables().R32[255], 76);
}

TEST(PixelTables, GainRowPicksTheBandThatHoldsTheGain)
{
    struct Case {
        float gain;
        int row;
        long double rowGain;
    };
    // Each case pairs a gain with the row it lands on and that row's gain. For example, 10 and
    // 10.5 share row 280, 113 lands on row 302 at 127, and anything from 200 up lands on the last
    // row, 303, at 255.
    for (const Case& c : {Case{0.0f, 0, 0}, Case{1.0f, 100, 1}, Case{2.05f, 200, 2}, Case{2.1f, 201, 2.1L},
                          Case{10.0f, 280, 10}, Case{10.5f, 280, 10}, Case{11.0f, 281, 11}, Case{21.0f, 290, 20},
                          Case{25.0f, 291, 25}, Case{55.0f, 296, 50}, Case{60.0f, 297, 60}, Case{112.0f, 301, 100},
                          Case{113.0f, 302, 127}, Case{200.0f, 303, 255}, Case{1000.0f, 303, 255}}) {
        EXPECT_EQ(GainRow(c.gain), c.row) << c.gain;
        EXPECT_NEAR(static_cast<double>(GainOfRow(c.row)), static_cast<double>(c.rowGain), 1e-12);
    }
}

TEST(PixelTables, GainTableEntriesAreFixedPointWithEightFractionBits)
{
    const TGainTable& table = GainTable();
    EXPECT_EQ(table[100][200], 200 * 256);  // gain 1
    EXPECT_EQ(table[0][255], 0);            // gain 0
    EXPECT_EQ(table[1][3], 8);              // 3 × 256 × 0.01 = 7.68
    // 10 × 2.1 × 256 = 5376 exactly.
    EXPECT_EQ(table[201][10], 5376);        // gain 2.1
    EXPECT_EQ(table[303][1], 255 * 256);
    // 200 × 2 = 400 is more than 255.
    EXPECT_EQ(ApplyGainRow(table[200], 200), 255);  // clipped
    EXPECT_EQ(ApplyGainRow(table[50], 101), 50);    // 101 × 0.5 = 50.5 → 50 after >> 8
}

}  // namespace
}  // namespace lumbrisk
