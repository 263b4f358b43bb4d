/*
 * Tests EncodeSelectionUnits and DecodeSelectionUnits, which pack selection units into a fixed
 * integer array and read them back. Element 0 holds the number of elements used after it and
 * element 1 the number of units, followed by each unit: its kind, then its points. Encoding writes
 * only finished units that fit whole, and decoding stops at bad counts instead of reading past the
 * array.
 */
#include "engine/selection_units.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

// A polygon takes Begin and End from the ends of its point list. Other kinds use the first two
// points, and with no points both keep their defaults.
TSelectionUnit Unit(int32_t kind, std::vector<TPoint> points = {})
{
    TSelectionUnit unit;
    unit.Kind = kind;
    unit.Finished = true;
    if (kind == skPolygon) {
        unit.Points = points;
        unit.Begin = points.front();
        unit.End = points.back();
    } else if (!points.empty()) {
        unit.Begin = points[0];
        unit.End = points[1];
    }
    return unit;
}

TEST(SelectionUnits, RoundTripOfEveryKind)
{
    const std::vector<TSelectionUnit> units = {Unit(skRectangle, {{1, 2}, {3, 4}}),
                                               Unit(skEllipse, {{10, 20}, {999999, 1000000}}),
                                               Unit(skPolygon, {{0, 0}, {5, 5}, {9, 1}}), Unit(7)};
    TSelectionData data;
    EXPECT_EQ(EncodeSelectionUnits(units, data), 4);
    EXPECT_EQ(data[1], 4);
    // One element for the unit count, five for each box (kind and two points), eight for the
    // three-point polygon (kind, count and six coordinates) and one for the unknown kind 7.
    EXPECT_EQ(data[0], 1 + 5 + 5 + 8 + 1);
    EXPECT_EQ(DecodeSelectionUnits(data), units);
}

TEST(SelectionUnits, EncodingStopsAtTheLastWholeUnitThatFits)
{
    // Each polygon needs kind + point count + 2 × 2100 coordinates = 4202 elements.
    std::vector<TPoint> points(2100, TPoint{1, 1});  // 4202 elements per polygon
    const std::vector<TSelectionUnit> units = {Unit(skPolygon, points), Unit(skPolygon, points),
                                               Unit(skRectangle, {{1, 1}, {2, 2}})};
    TSelectionData data;
    // The second polygon does not fit; the rectangle after it is cut off with it.
    EXPECT_EQ(EncodeSelectionUnits(units, data), 1);
    EXPECT_EQ(data[0], 1 + 4202);
    EXPECT_EQ(DecodeSelectionUnits(data).size(), 1u);
}

TEST(SelectionUnits, BogusCountsNeverReadPastTheArray)
{
    TSelectionData data{};
    data[1] = 5;
    data[2] = skPolygon;
    // A point count far beyond the array makes decoding give up with no units.
    data[3] = 1000000;  // points beyond the array
    EXPECT_TRUE(DecodeSelectionUnits(data).empty());
    // A negative point count also gives no units.
    data[3] = -4;
    EXPECT_TRUE(DecodeSelectionUnits(data).empty());
    data.fill(0);
    // A unit count past the array is cut at its end: each element after the two header elements
    // reads as a one-element unit of kind 9.
    data[1] = 100000;
    for (size_t i = 2; i < data.size(); ++i)
        data[i] = 9;  // one-element units fill the array
    EXPECT_EQ(DecodeSelectionUnits(data).size(), data.size() - 2);
}

TEST(SelectionUnits, UnfinishedUnitsAreLeftOut)
{
    TSelectionUnit open = Unit(skRectangle, {{1, 1}, {2, 2}});
    open.Finished = false;
    TSelectionData data;
    // An unfinished unit is not written, and both header elements stay 0.
    EXPECT_EQ(EncodeSelectionUnits({open}, data), 0);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 0);
}

}  // namespace
}  // namespace lumbrisk
