// Selective compression through the document: the blocks of the selected area are quantized
// by the selected-area levels, the others by the base levels, in one stream.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "codec/jpeg_coefficients.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {
namespace {

// A 128 × 64 photo whose right half repeats its left half, so both halves give the same DCT
// output block for block (64 is a whole number of MCUs).
TBitmap TwinHalves()
{
    const TBitmap half = codec_test::MakePhoto(64, 64);
    TBitmap picture(128, 64);
    for (int32_t y = 0; y < 64; ++y) {
        std::memcpy(picture.ScanLine(y), half.ScanLine(y), 64 * 3);
        std::memcpy(picture.ScanLine(y) + 64 * 3, half.ScanLine(y), 64 * 3);
    }
    return picture;
}

struct THalves {
    std::vector<int16_t> Left;  // the coefficients of each half's blocks, component by component
    std::vector<int16_t> Right;
    int64_t NonZero(const std::vector<int16_t>& values) const
    {
        return std::count_if(values.begin(), values.end(), [](int16_t value) { return value != 0; });
    }
};

// Compresses with a unit over the left half (or none), base level 20 and selected level 90.
THalves Compress(const TBitmap& picture, bool leftHalfUnit, int threshold, bool finished = true)
{
    TJPEGImage document;
    document.AssignBitmap(picture);
    document.ChangeSettings()->Profile().LumQuality = 20;
    document.ChangeSettings()->Profile().ChromQuality = 20;
    document.ChangeSettings()->Profile().SelectiveCompression = true;
    document.ChangeSettings()->Profile().SelLumQuality = 90;
    document.ChangeSettings()->Profile().SelChromQuality = 90;
    document.ChangeSettings()->Profile().SelThreshold = static_cast<uint8_t>(threshold);
    if (leftHalfUnit) {
        TSelectionUnit unit;
        unit.Kind = skRectangle;
        unit.End = {500000, 1000000};
        unit.Finished = finished;
        document.SelectionUnits().push_back(unit);
    }
    document.Compress();
    EXPECT_EQ(document.LastRun().Error, "");
    EXPECT_TRUE(document.HasData());
    THalves halves;
    if (!document.HasData())
        return halves;
    const TCoefficientImage image = ReadCoefficients(document.Data()->Bytes);
    for (const TCoefficientComponent& component : image.Components) {
        const int32_t middle = component.WidthInBlocks / 2;
        for (int32_t row = 0; row < component.HeightInBlocks; ++row) {
            for (int32_t column = 0; column < component.WidthInBlocks; ++column) {
                const int16_t* block = component.Block(row, column);
                auto& half = column < middle ? halves.Left : halves.Right;
                half.insert(half.end(), block, block + 64);
            }
        }
    }
    return halves;
}

TEST(SelectiveCompression, SelectedBlocksKeepTheFinerLevelsAndTheOthersTheBase)
{
    const TBitmap picture = TwinHalves();
    const THalves selected = Compress(picture, true, 50);
    // Threshold 0 selects every block: both halves take the selected-area levels.
    const THalves everywhere = Compress(picture, false, 0);
    ASSERT_FALSE(selected.Left.empty());

    EXPECT_EQ(everywhere.Left, everywhere.Right);
    EXPECT_EQ(selected.Left, everywhere.Left);
    // The same picture content keeps far fewer coefficients outside the selection.
    EXPECT_LT(2 * selected.NonZero(selected.Right), selected.NonZero(selected.Left));
}

TEST(SelectiveCompression, WithoutFinishedUnitsEveryBlockIsInTheBaseArea)
{
    const TBitmap picture = TwinHalves();
    const THalves none = Compress(picture, false, 50);
    const THalves unfinished = Compress(picture, true, 50, false);
    const THalves selected = Compress(picture, true, 50);
    EXPECT_EQ(none.Left, none.Right);
    EXPECT_EQ(unfinished.Left, none.Left);
    EXPECT_EQ(unfinished.Right, none.Right);
    EXPECT_EQ(selected.Right, none.Right);
}

}  // namespace
}  // namespace lumbrisk
