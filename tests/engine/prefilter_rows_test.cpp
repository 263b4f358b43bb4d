// Prefiltered rows in the encoding run: bands of three rows, the base and selected areas each
// filtered on their own pixels, and the document's stream equal to encoding a picture that was
// prefiltered beforehand.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"
#include "engine/prefilter_rows.h"
#include "engine/profile.h"
#include "engine/selection_mask.h"
#include "imaging/prefilter_band.h"
#include "imaging/prefilter_kinds.h"

namespace lumbrisk {
namespace {

// The picture filtered row by row (bands of one row), the whole picture treated: the reference
// for a source that filters in bands of three.
TBitmap FilteredByRows(TBitmap& picture, int32_t kind, int32_t strength, int32_t radius)
{
    // The result is always top-down, whatever order the source has, so rows compare by index.
    TBitmap result(picture.Width(), picture.Height(), TPixelFormat::pf24bit, TRowOrder::TopDown);
    TPrefilterPadding padding;
    for (int32_t y = 0; y < picture.Height(); ++y) {
        TPrefilterBandRequest request;
        request.Source = ViewOf(picture);
        request.Top = y;
        request.Rows = 1;
        request.Radius = radius;
        request.Strength = strength;
        // The filter code is looked up from the kind's table entry.
        request.FilterCode = PrefilterKindEntry(kind)->FilterCode;
        // A view of the whole result with Bits moved to row y and Height set to 1, so
        // PrefilterBand writes only that row.
        TBitmapView row = ViewOf(result);
        row.Bits = result.ScanLine(y);
        row.Height = 1;
        PrefilterBand(request, row, padding);
    }
    return result;
}

// A profile for one base prefilter: kind, strength and radius set, everything else as a
// default-constructed TJPEGProfile holds it.
TJPEGProfile RunWith(int32_t kind, int32_t strength, int32_t radius)
{
    TJPEGProfile run;
    run.ActiveFilter = kind;
    run.FilterValue = static_cast<uint8_t>(strength);
    run.FilterRadius = radius;
    return run;
}

// Compares columns from..to−1 of a 24-bit row with row y of picture, three bytes per pixel.
bool RowEquals(const uint8_t* row, const TBitmap& picture, int32_t y, int32_t from, int32_t to)
{
    return std::memcmp(row + from * 3, picture.ScanLine(y) + from * 3, static_cast<size_t>(to - from) * 3) == 0;
}

TEST(PrefilterRows, StrengthOrKindZeroLeavesThePlainRows)
{
    TBitmap picture = codec_test::MakePhoto(20, 10);
    // Kind 0 at strength 50, then kind 3 at strength 0: either one alone must turn the filter off.
    for (const TJPEGProfile& run : {RunWith(0, 50, 5), RunWith(3, 0, 5)}) {
        const std::unique_ptr<TRowSource> rows = MakeRunRowSource(ViewOf(picture), run, nullptr);
        EXPECT_NE(rows->Picture(), nullptr);  // the encoder reads the bitmap itself
    }
}

TEST(PrefilterRows, BandsOfThreeGiveTheRowsOfTheFilteredPicture)
{
    // 11 rows: the last band holds two.
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown})
        for (const TPrefilterKindEntry& entry : PrefilterKinds()) {
            TBitmap picture = codec_test::MakePhoto(17, 11, order);
            // The row-by-row result is the reference, so filtering in bands of three must not
            // change any row.
            const TBitmap expected = FilteredByRows(picture, entry.Kind, 80, 3);
            const std::unique_ptr<TRowSource> rows =
                MakeRunRowSource(ViewOf(picture), RunWith(entry.Kind, 80, 3), nullptr);
            // A filtering source gives no Picture(), so the encoder has to read each row through
            // Row(y).
            ASSERT_EQ(rows->Picture(), nullptr);
            bool changed = false;
            for (int32_t y = 0; y < picture.Height(); ++y) {
                const uint8_t* row = rows->Row(y);
                EXPECT_TRUE(RowEquals(row, expected, y, 0, picture.Width())) << entry.Name << " row " << y;
                changed = changed || !RowEquals(row, picture, y, 0, picture.Width());
            }
            // At least one row must differ from the input, or the equality above could hold
            // without any filtering.
            EXPECT_TRUE(changed) << entry.Name;
        }
}

// A unit over the left `selectedColumns` of a width × height picture.
TBitmap LeftMask(int32_t width, int32_t height, int32_t selectedColumns)
{
    // End is in millionths of the frame: for 12 of 24 columns it is 12 × 1000000 / 24 = 500000
    // across and 1000000 down, the left half at full height.
    TSelectionUnit unit;
    unit.Kind = skRectangle;
    unit.End = {selectedColumns * 1000000 / width, 1000000};
    unit.Finished = true;
    return BuildSelectionMask({unit}, width, height);
}

TEST(PrefilterRows, EachAreaGetsItsOwnFilter)
{
    const int32_t width = 24;
    const int32_t height = 10;
    const int32_t selected = 12;
    TBitmap picture = codec_test::MakePhoto(width, height, TRowOrder::TopDown);
    TBitmap mask = LeftMask(width, height, selected);
    // Column 11 must be selected and column 12 not, which fixes the boundary the checks below rely
    // on.
    ASSERT_TRUE(MaskPixelSelected(mask, selected - 1, 0));
    ASSERT_FALSE(MaskPixelSelected(mask, selected, 0));
    const TBitmapView maskView = ViewOf(mask);
    // Each filter is applied over the whole picture as a reference: base kind 1 at 90 and radius
    // 2, selected kind 5 at 60 and radius 4, the same values the runs below use.
    const TBitmap baseEverywhere = FilteredByRows(picture, 1, 90, 2);
    const TBitmap selectedEverywhere = FilteredByRows(picture, 5, 60, 4);

    struct TAreaCase {
        const char* Name;
        int32_t BaseKind, SelectedKind;
        bool Selective, WithMask;
        const TBitmap* Left;   // what the selected columns must hold
        const TBitmap* Right;  // what the others must hold
    };
    // Each case states what the selected left columns and the base right columns must hold. Kind 0
    // leaves its area plain, and without selective compression or a mask the base filter covers
    // both areas.
    const TAreaCase cases[] = {
        {"only the selected filter: the base area reaches the encoder unchanged", 0, 5, true, true, &selectedEverywhere,
         &picture},
        {"only the base filter", 1, 0, true, true, &picture, &baseEverywhere},
        {"both filters", 1, 5, true, true, &selectedEverywhere, &baseEverywhere},
        {"selective compression off: the base filter everywhere", 1, 5, false, true, &baseEverywhere, &baseEverywhere},
        {"no mask: the base filter everywhere", 1, 5, true, false, &baseEverywhere, &baseEverywhere},
    };
    for (const TAreaCase& test : cases) {
        SCOPED_TRACE(test.Name);
        TJPEGProfile run = RunWith(test.BaseKind, 90, 2);
        run.SelectiveCompression = test.Selective;
        run.SelActiveFilter = test.SelectedKind;
        run.SelFilterValue = 60;
        run.SelFilterRadius = 4;
        const std::unique_ptr<TRowSource> rows =
            MakeRunRowSource(ViewOf(picture), run, test.WithMask ? &maskView : nullptr);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = rows->Row(y);
            EXPECT_TRUE(RowEquals(row, *test.Left, y, 0, selected)) << "row " << y;
            EXPECT_TRUE(RowEquals(row, *test.Right, y, selected, width)) << "row " << y;
        }
    }
}

// Compresses with one base filter set through the document's settings. The strength is stored in
// the base area's per-kind table rather than in the profile.
std::vector<uint8_t> CompressedBytes(const TBitmap& picture, int32_t kind, int32_t strength, int32_t radius)
{
    TJPEGImage document;
    document.AssignBitmap(picture);
    document.ChangeSettings()->Profile().ActiveFilter = kind;
    document.ChangeSettings()->FilterStrengths(TSettingsArea::Base).Set(kind, static_cast<uint8_t>(strength));
    document.ChangeSettings()->Profile().FilterRadius = radius;
    document.Compress();
    EXPECT_EQ(document.LastRun().Error, "");
    return document.HasData() ? document.Data()->Bytes : std::vector<uint8_t>{};
}

TEST(PrefilterRows, DocumentStreamEqualsEncodingThePrefilteredPicture)
{
    for (const TPrefilterKindEntry& entry : PrefilterKinds()) {
        SCOPED_TRACE(entry.Name);
        TBitmap picture = codec_test::MakePhoto(70, 45);
        // Kind 0 at strength 0 gives the unfiltered stream to compare against.
        const std::vector<uint8_t> plain = CompressedBytes(picture, 0, 0, 5);
        const std::vector<uint8_t> filtered = CompressedBytes(picture, entry.Kind, 70, 3);
        ASSERT_FALSE(filtered.empty());
        EXPECT_NE(filtered, plain);
        TBitmap decoded;
        // The filtered stream must still decode to a 70 × 45 picture.
        DecodeJPEG(filtered, TDecodeOptions{}, decoded);
        EXPECT_EQ(decoded.Width(), 70);
        EXPECT_EQ(decoded.Height(), 45);

        // Encoding the picture prefiltered row by row, with no filter in the run, must give the
        // very same bytes.
        TBitmap prefiltered = FilteredByRows(picture, entry.Kind, 70, 3);
        EXPECT_EQ(CompressedBytes(prefiltered, 0, 0, 5), filtered);
        // A top-down copy of the photo must also give the same stream, so the stored row order
        // does not change the output.
        TBitmap topDown = codec_test::MakePhoto(70, 45, TRowOrder::TopDown);
        EXPECT_EQ(CompressedBytes(topDown, entry.Kind, 70, 3), filtered);
    }
}

}  // namespace
}  // namespace lumbrisk
