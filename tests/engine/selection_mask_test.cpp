// The selection mask drawn from selection units, compared with hand-drawn masks: '#' for a
// selected pixel, '.' for the rest, one text per mask row (the whole mask, padding included).
#include "engine/selection_mask.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TSelectionUnit Box(int32_t kind, TPoint begin, TPoint end, bool finished = true)
{
    TSelectionUnit unit;
    unit.Kind = kind;
    unit.Begin = begin;
    unit.End = end;
    unit.Finished = finished;
    return unit;
}

TSelectionUnit Polygon(std::vector<TPoint> points)
{
    TSelectionUnit unit;
    unit.Kind = skPolygon;
    unit.Points = std::move(points);
    unit.Begin = unit.Points.front();
    unit.End = unit.Points.back();
    unit.Finished = true;
    return unit;
}

// Pixel p of an 8-pixel side in millionths of the picture.
TPoint Eighths(int32_t x, int32_t y)
{
    return {x * 125000, y * 125000};
}

std::vector<std::string> Drawn(const TBitmap& mask)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < mask.Height(); ++y) {
        std::string row;
        for (int32_t x = 0; x < mask.Width(); ++x)
            row += MaskPixelSelected(mask, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

struct TMaskCase {
    const char* Name;
    int32_t Width;
    int32_t Height;
    std::vector<TSelectionUnit> Units;
    std::vector<std::string> Expected;
};

TEST(SelectionMask, UnitsAreDrawnAsHandDrawn)
{
    const std::vector<TMaskCase> cases = {
        {"rectangle: right and bottom edges excluded",
         8,
         8,
         {Box(skRectangle, Eighths(1, 2), Eighths(5, 4))},
         {"........", "........", ".####...", ".####...", "........", "........", "........", "........"}},
        {"rectangle given by its other corners",
         8,
         8,
         {Box(skRectangle, Eighths(5, 2), Eighths(1, 4))},
         {"........", "........", ".####...", ".####...", "........", "........", "........", "........"}},
        // Pixel centres inside the circle of radius 4 around (4, 4).
        {"ellipse inscribed in the whole picture",
         8,
         8,
         {Box(skEllipse, Eighths(0, 0), Eighths(8, 8))},
         {"..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."}},
        // An 8 × 4 picture: the mask is 8 × 8, its last four rows never selected.
        {"flat ellipse",
         8,
         4,
         {Box(skEllipse, {0, 0}, {1000000, 1000000})},
         {".######.", "########", "########", ".######.", "........", "........", "........", "........"}},
        {"triangle",
         8,
         8,
         {Polygon({Eighths(0, 0), Eighths(8, 0), Eighths(0, 8)})},
         {"#######.", "######..", "#####...", "####....", "###.....", "##......", "#.......", "........"}},
        // The outline runs round the outer square, then round the inner one: even-odd leaves
        // the inner square out, and the edge walked there and back adds nothing.
        {"polygon filled even-odd",
         8,
         8,
         {Polygon({Eighths(0, 0), Eighths(8, 0), Eighths(8, 8), Eighths(0, 8), Eighths(0, 0), Eighths(2, 2),
                   Eighths(6, 2), Eighths(6, 6), Eighths(2, 6), Eighths(2, 2)})},
         {"########", "########", "##....##", "##....##", "##....##", "##....##", "########", "########"}},
        {"unfinished units and unknown kinds draw nothing",
         8,
         8,
         {Box(skRectangle, Eighths(0, 0), Eighths(8, 8), false), Box(skEllipse, Eighths(0, 0), Eighths(8, 8), false),
          Box(7, Eighths(0, 0), Eighths(8, 8))},
         {"........", "........", "........", "........", "........", "........", "........", "........"}},
        // 10 × 5 pixels: the mask is 16 × 8; a unit reaching past the picture stops at its edge.
        {"width not a multiple of 8",
         10,
         5,
         {Box(skRectangle, {-500000, 0}, {2000000, 1000000})},
         {"##########......", "##########......", "##########......", "##########......", "##########......",
          "................", "................", "................"}},
        {"span over whole bytes and parts of bytes",
         24,
         8,
         {Box(skRectangle, {125000, 0}, {875000, 125000})},
         {"...##################...", "........................", "........................",
          "........................", "........................", "........................",
          "........................", "........................"}},
        // 250000 × 10 = 2.5 goes to 2, 350000 × 10 = 3.5 to 4: halves to the even neighbour.
        {"pixel coordinates round halves to even",
         10,
         8,
         {Box(skRectangle, {250000, 0}, {350000, 125000})},
         {"..##............", "................", "................", "................", "................",
          "................", "................", "................"}},
        {"units add up in list order",
         8,
         8,
         {Box(skRectangle, Eighths(0, 0), Eighths(2, 2)), Polygon({Eighths(6, 6), Eighths(8, 6), Eighths(8, 8)})},
         {"##......", "##......", "........", "........", "........", "........", "......##", ".......#"}},
    };
    for (const TMaskCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TBitmap mask = BuildSelectionMask(test.Units, test.Width, test.Height);
        EXPECT_EQ(mask.PixelFormat(), TPixelFormat::pf1bit);
        EXPECT_EQ(mask.PaletteSize(), 2);
        EXPECT_EQ(mask.Palette()[0], 0x000000u);
        EXPECT_EQ(mask.Palette()[1], 0xFFFFFFu);
        EXPECT_EQ(Drawn(mask), test.Expected);
    }
}

TEST(SelectionMask, RedrawingStartsFromAnEmptyMask)
{
    TBitmap mask = BuildSelectionMask({Box(skRectangle, Eighths(0, 0), Eighths(8, 8))}, 8, 8);
    DrawSelections(mask, {Box(skRectangle, Eighths(0, 0), Eighths(1, 1))}, 8, 8);
    const std::vector<std::string> expected = {"#.......", "........", "........", "........",
                                               "........", "........", "........", "........"};
    EXPECT_EQ(Drawn(mask), expected);
}

}  // namespace
}  // namespace lumbrisk
