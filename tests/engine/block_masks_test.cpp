// Block masks from selection masks: the block threshold, the full-resolution component of each
// precision, the reduced mask of the coarser grid and its edge blocks.
#include "engine/block_masks.h"

#include <gtest/gtest.h>

#include "codec/jpeg_error.h"
#include "engine/selection_mask.h"

namespace lumbrisk {
namespace {

constexpr TComponentSampling kOne{1, 1};
constexpr TComponentSampling kTwo{2, 2};

TForwardLayout LayoutFor(int32_t width, int32_t height, TComponentSampling luma, TComponentSampling chroma,
                         bool greyscale = false)
{
    TForwardSettings settings;
    settings.Width = width;
    settings.Height = height;
    settings.Greyscale = greyscale;
    settings.Sampling = {luma, chroma, chroma};
    return TForwardLayout::For(settings);
}

TBitmap RectangleMask(int32_t width, int32_t height, TPoint begin, TPoint end)
{
    TSelectionUnit unit;
    unit.Begin = begin;
    unit.End = end;
    unit.Finished = true;
    return BuildSelectionMask({unit}, width, height);
}

std::vector<uint8_t> Flags(std::span<const uint8_t> mask)
{
    return {mask.begin(), mask.end()};
}

// The rectangle over pixels 4..23 of a 64 × 64 picture (1/16 to 3/8 of each side).
TBitmap SmallSquareMask()
{
    return RectangleMask(64, 64, {62500, 62500}, {375000, 375000});
}

struct TThresholdCase {
    int Threshold;
    std::vector<uint8_t> TopLeftBlocks;  // the 3 × 3 luma blocks at the top left, row by row
};

TEST(BlockMasks, ThresholdDecidesWhichPartlyCoveredBlocksAreSelected)
{
    // Block (0, 0) holds 16 covered pixels, blocks (1..2, 0) and (0, 1..2) 32, the rest of the
    // 3 × 3 corner 64; every other block none.
    const std::vector<TThresholdCase> cases = {
        {0, {1, 1, 1, 1, 1, 1, 1, 1, 1}},    // T = 0 takes every block, covered or not
        {24, {1, 1, 1, 1, 1, 1, 1, 1, 1}},   // T = Round(15.36) = 15
        {25, {1, 1, 1, 1, 1, 1, 1, 1, 1}},   // T = 16
        {26, {0, 1, 1, 1, 1, 1, 1, 1, 1}},   // T = Round(16.64) = 17
        {50, {0, 1, 1, 1, 1, 1, 1, 1, 1}},   // T = 32
        {51, {0, 0, 0, 0, 1, 1, 0, 1, 1}},   // T = Round(32.64) = 33
        {100, {0, 0, 0, 0, 1, 1, 0, 1, 1}},  // T = 64: only blocks wholly inside
    };
    const TBitmap mask = SmallSquareMask();
    const TForwardLayout layout = LayoutFor(64, 64, kTwo, kOne);
    for (const TThresholdCase& test : cases) {
        SCOPED_TRACE(test.Threshold);
        const TBlockMasks masks = BuildBlockMasks(mask, test.Threshold, layout);
        ASSERT_EQ(masks.Full.size(), 64u);
        EXPECT_EQ(masks.FullComponent, 0);
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                const bool corner = row < 3 && column < 3;
                const uint8_t expected = corner ? test.TopLeftBlocks[row * 3 + column] : test.Threshold == 0;
                EXPECT_EQ(masks.Full[row * 8 + column], expected) << "block " << column << ", " << row;
            }
        }
    }
}

struct TPrecisionCase {
    const char* Name;
    TComponentSampling Luma;
    TComponentSampling Chroma;
    bool Greyscale;
    int FullComponent;
    std::vector<uint8_t> Reduced;  // empty: every component reads the full mask
};

TEST(BlockMasks, EachPrecisionGivesTheCoarserComponentsTheReducedMask)
{
    // A 32 × 32 picture with pixels 0..23 × 0..15 selected: full-resolution blocks 0..2 of
    // rows 0 and 1. A coarser block needs all four of its blocks, which only (0, 0) has.
    const TBitmap mask = RectangleMask(32, 32, {0, 0}, {750000, 500000});
    const std::vector<uint8_t> full = {1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<TPrecisionCase> cases = {
        {"Normal", kTwo, kOne, false, 0, {1, 0, 0, 0}},
        {"High", kOne, kOne, false, 0, {}},
        {"Low", kOne, kTwo, false, 1, {1, 0, 0, 0}},
        {"greyscale", kTwo, kOne, true, 0, {}},
    };
    for (const TPrecisionCase& test : cases) {
        SCOPED_TRACE(test.Name);
        const TForwardLayout layout = LayoutFor(32, 32, test.Luma, test.Chroma, test.Greyscale);
        const TBlockMasks masks = BuildBlockMasks(mask, 100, layout);
        EXPECT_EQ(masks.FullComponent, test.FullComponent);
        EXPECT_EQ(masks.Full, full);
        EXPECT_EQ(masks.Reduced, test.Reduced);
        const auto components = masks.ComponentMasks();
        for (int c = 0; c < layout.ComponentCount(); ++c) {
            const bool fullGrid =
                test.Reduced.empty() || c == test.FullComponent || (c == 2 && test.FullComponent == 1);
            EXPECT_EQ(Flags(components[c]), fullGrid ? full : test.Reduced) << "component " << c;
            const TComponentGeometry& geometry = layout.Components[c];
            EXPECT_EQ(components[c].size(), static_cast<size_t>(geometry.WidthInBlocks) * geometry.HeightInBlocks);
        }
    }
}

TEST(BlockMasks, CoarserBlocksAtTheEdgeThatFewerBlocksReachAreNeverSelected)
{
    // 24 × 24 wholly selected: 3 × 3 luma blocks, all selected; 2 × 2 chroma blocks, of which
    // only (0, 0) has all four of its luma blocks.
    const TBitmap mask = RectangleMask(24, 24, {0, 0}, {1000000, 1000000});
    const TBlockMasks masks = BuildBlockMasks(mask, 100, LayoutFor(24, 24, kTwo, kOne));
    EXPECT_EQ(masks.Full, std::vector<uint8_t>(9, 1));
    EXPECT_EQ(masks.Reduced, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST(BlockMasks, MaskColumnsBeyondThePictureCountAsUnselected)
{
    // 12 × 8 wholly selected: the second block has 4 of its 8 columns in the picture.
    const TBitmap mask = RectangleMask(12, 8, {0, 0}, {1000000, 1000000});
    const TForwardLayout layout = LayoutFor(12, 8, kOne, kOne);
    EXPECT_EQ(BuildBlockMasks(mask, 100, layout).Full, (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(BuildBlockMasks(mask, 50, layout).Full, (std::vector<uint8_t>{1, 1}));
}

TEST(BlockMasks, AMaskOfAnotherPictureSizeIsRefused)
{
    const TBitmap mask = RectangleMask(16, 16, {0, 0}, {1000000, 1000000});
    EXPECT_THROW(BuildBlockMasks(mask, 50, LayoutFor(16, 24, kTwo, kOne)), EJPEG);
    EXPECT_THROW(BuildBlockMasks(mask, 50, LayoutFor(24, 16, kTwo, kOne)), EJPEG);
}

}  // namespace
}  // namespace lumbrisk
