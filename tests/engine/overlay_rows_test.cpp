// Watermark overlays in the encoding run: rows blended in list order, over the picture's own
// rows or over prefiltered bands, and the document's stream equal to encoding a picture that
// was stamped beforehand, with the picture itself left as it was.
#include "engine/overlay_rows.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"
#include "engine/prefilter_rows.h"
#include "engine/profile.h"

namespace lumbrisk {
namespace {

// Each test runs once per row order, so row y is checked whether the bitmap is stored top-down or
// bottom-up.
constexpr TRowOrder kOrders[] = {TRowOrder::TopDown, TRowOrder::BottomUp};

// A top-down 24-bit bitmap of one colour, with bytes stored blue, green, red in each pixel, the
// order PixelIs reads them in.
TBitmap Solid(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red)
{
    TBitmap bitmap(width, height, TPixelFormat::pf24bit, TRowOrder::TopDown);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = blue, pixel[1] = green, pixel[2] = red;
        }
    return bitmap;
}

// Wraps a picture as a picture overlay on a width × height frame, placed by hpos and vpos. It
// calls PrepareOverlay so the placement, such as Top, is known before any row is blended.
std::unique_ptr<TOverlay> PictureOverlay(int32_t width, int32_t height, TBitmap picture, int hpos, int vpos)
{
    auto overlay = std::make_unique<TOverlay>(width, height);
    overlay->Record.OverlayType = kOverlayPicture;
    overlay->Record.OverlayHPos = static_cast<uint8_t>(hpos);
    overlay->Record.OverlayVPos = static_cast<uint8_t>(vpos);
    overlay->Picture = std::make_shared<const TBitmap>(std::move(picture));
    PrepareOverlay(*overlay, width, height);
    return overlay;
}

// True when pixel x of a 24-bit row holds exactly the given blue, green and red bytes.
bool PixelIs(const uint8_t* row, int32_t x, uint8_t blue, uint8_t green, uint8_t red)
{
    return row[3 * x] == blue && row[3 * x + 1] == green && row[3 * x + 2] == red;
}

TEST(OverlayRows, ALaterOverlayLiesOnTopAndUntouchedRowsAreNotCopied)
{
    for (const TRowOrder order : kOrders) {
        TBitmap picture = codec_test::MakePhoto(40, 30, order);
        // Red 20 × 10 in the middle (columns 10..29), blue 10 × 10 on its centre (15..24).
        const auto red = PictureOverlay(40, 30, Solid(20, 10, 0, 0, 255), 50, 50);
        const auto blue = PictureOverlay(40, 30, Solid(10, 10, 255, 0, 0), 50, 50);
        // Red is listed before blue, so blue is blended later and covers red where the two
        // overlap.
        TOverlayRowSource rows(std::make_unique<TBitmapRowSource>(ViewOf(picture)), {red.get(), blue.get()}, 40, 30);
        EXPECT_TRUE(rows.RowsFromAnyThread());
        for (int32_t y = 0; y < 30; ++y) {
            const uint8_t* row = rows.Row(y);
            // Both overlays span rows 10..19 of 30. Every other row must come back as the
            // picture's own scan line pointer, not as a copy.
            if (y < 10 || y >= 20) {
                EXPECT_EQ(row, picture.ScanLine(y));
                continue;
            }
            // 30 bytes are columns 0..9, left of both overlays.
            EXPECT_TRUE(std::memcmp(row, picture.ScanLine(y), 30) == 0);  // left of both overlays
            for (int32_t x = 10; x < 30; ++x) {
                const bool onTop = x >= 15 && x < 25;
                EXPECT_TRUE(onTop ? PixelIs(row, x, 255, 0, 0) : PixelIs(row, x, 0, 0, 255)) << x << "," << y;
            }
            // Bytes from 90 on are columns 30..39, right of the red overlay.
            EXPECT_TRUE(std::memcmp(row + 90, picture.ScanLine(y) + 90, 30) == 0);
        }
    }
}

TEST(OverlayRows, OverlaysLieOnThePrefilteredRows)
{
    TJPEGProfile run;
    run.ActiveFilter = 5;
    run.FilterValue = 90;
    run.FilterRadius = 2;
    for (const TRowOrder order : kOrders) {
        TBitmap picture = codec_test::MakePhoto(31, 17, order);
        // A 9 × 5 logo at hpos 100 and vpos 50. The checks below expect it to fill columns 22..30,
        // against the right edge of the 31-wide frame.
        const auto logo = PictureOverlay(31, 17, Solid(9, 5, 1, 2, 3), 100, 50);
        // Two separate run sources over one picture: one gives the reference rows, the other is
        // wrapped by the overlay source.
        const std::unique_ptr<TRowSource> filtered = MakeRunRowSource(ViewOf(picture), run, nullptr);
        TOverlayRowSource stamped(MakeRunRowSource(ViewOf(picture), run, nullptr), {logo.get()}, 31, 17);
        EXPECT_FALSE(stamped.RowsFromAnyThread());
        for (int32_t y = 0; y < 17; ++y) {
            const uint8_t* expected = filtered->Row(y);
            const uint8_t* row = stamped.Row(y);
            // The logo covers five rows, starting at the Top that PrepareOverlay computed.
            const bool reached = y >= logo->Top && y < logo->Top + 5;
            // Beside the logo the prefiltered pixels, on it the logo's own.
            EXPECT_TRUE(std::memcmp(row, expected, static_cast<size_t>(reached ? 22 : 31) * 3) == 0) << y;
            for (int32_t x = 22; reached && x < 31; ++x)
                EXPECT_TRUE(PixelIs(row, x, 1, 2, 3)) << x << "," << y;
        }
    }
}

// The stream of the document with the overlays of `setUp`, or without them.
std::vector<uint8_t> CompressedBytes(const TBitmap& picture, void (*setUp)(TJPEGImage&))
{
    TJPEGImage document;
    document.AssignBitmap(picture);
    // Without setUp the document carries no overlays.
    if (setUp != nullptr)
        setUp(document);
    document.Compress();
    // A successful run leaves an empty error; a run without data returns an empty vector.
    EXPECT_EQ(document.LastRun().Error, "");
    return document.HasData() ? document.Data()->Bytes : std::vector<uint8_t>{};
}

// Adds a two-line text overlay at opacity 60, then a picture overlay at hpos 0 and vpos 100. The
// picture is listed second, so it is blended after the text.
void TwoWatermarks(TJPEGImage& document)
{
    TOverlay& text = document.AddOverlay();
    text.Record.OverlayFontName = "DejaVu Sans";
    text.Record.OverlayFontSize = 20;
    text.Record.OverlayOpacity = 60;
    text.Record.OverlayText = "Quorvane\r\nLumbrisk";
    TOverlay& logo = document.AddOverlay();
    logo.Record.OverlayType = kOverlayPicture;
    logo.Record.OverlayHPos = 0;
    logo.Record.OverlayVPos = 100;
    logo.Picture = std::make_shared<const TBitmap>(codec_test::MakePhoto(50, 30, TRowOrder::TopDown, 9));
}

TEST(OverlayRows, DocumentStreamEqualsEncodingTheStampedPicture)
{
    for (const TRowOrder order : kOrders) {
        const TBitmap picture = codec_test::MakePhoto(300, 200, order);
        TJPEGImage reference;
        TwoWatermarks(reference);
        // The reference is stamped by hand: each overlay is prepared for 300 × 200 and blended in
        // place into a copy, row by row, in list order.
        TBitmap stamped = picture;
        for (const auto& overlay : reference.Overlays()) {
            PrepareOverlay(*overlay, 300, 200);
            for (int32_t y = 0; y < 200; ++y)
                BlendOverlayRow(*overlay, stamped.ScanLine(y), stamped.ScanLine(y), y, 300);
        }
        // The overlaid stream must differ from the plain one, so the final equality can't pass
        // merely because the overlays had no effect.
        const std::vector<uint8_t> plain = CompressedBytes(picture, nullptr);
        const std::vector<uint8_t> withOverlays = CompressedBytes(picture, TwoWatermarks);
        ASSERT_FALSE(withOverlays.empty());
        EXPECT_NE(withOverlays, plain);
        EXPECT_EQ(withOverlays, CompressedBytes(stamped, nullptr));
    }
}

TEST(OverlayRows, ThePictureToCompressIsNeverChanged)
{
    TBitmap picture = codec_test::MakePhoto(120, 80);
    const TBitmap before = picture;
    TJPEGImage document;
    // The document compresses the caller's bitmap through a pointer. After the run each row, 120 ×
    // 3 = 360 bytes, must still equal the copy taken before.
    document.SetPictureToCompress(&picture);
    TwoWatermarks(document);
    document.Compress();
    ASSERT_TRUE(document.HasData());
    for (int32_t y = 0; y < 80; ++y)
        ASSERT_EQ(std::memcmp(picture.ScanLine(y), before.ScanLine(y), 360), 0) << y;
}

TEST(OverlayRows, AMissingPictureFileFailsTheRunByName)
{
    TJPEGImage document;
    document.AssignBitmap(codec_test::MakePhoto(64, 48));
    TOverlay& logo = document.AddOverlay();
    logo.Record.OverlayType = kOverlayPicture;
    logo.Record.OverlayImageFileName = "/nonexistent/folder/logo.png";
    // With the reload flag set, the run must load the picture from a file name that does not
    // exist.
    logo.State |= kOverlayReloadPicture;
    document.Compress();
    EXPECT_FALSE(document.HasData());
    // The error must name the file, and the overlay's state must end equal to kOverlayLoadFailed.
    EXPECT_NE(document.LastRun().Error.find("logo.png"), std::string::npos) << document.LastRun().Error;
    EXPECT_EQ(logo.State, kOverlayLoadFailed);
}

}  // namespace
}  // namespace lumbrisk
