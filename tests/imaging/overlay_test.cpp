// Watermark overlays: placement in the free space, the blend rule, pictures larger than the
// image, transparent colours, text laid out with the installed fonts, and the toolbar's values.
#include "imaging/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "imaging/font_face.h"
#include "imaging/mask_bits.h"
#include "imaging/formats/picture_reader.h"
#include "imaging/overlay_toolbar.h"
#include "pattern_bitmap.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

using testing::FlatBitmap;
using testing::PatternBitmap;
using testing::SamePixels;

constexpr TRowOrder kOrders[] = {TRowOrder::TopDown, TRowOrder::BottomUp};

// Builds a picture overlay for a width × height image at the given percent position and opacity,
// then lays it out so Left, Top and Mask are ready to blend.
TOverlay PictureOverlay(int32_t width, int32_t height, TBitmap picture, int hpos, int vpos, int opacity = 100)
{
    TOverlay overlay(width, height);
    overlay.Record.OverlayType = kOverlayPicture;
    overlay.Record.OverlayHPos = static_cast<uint8_t>(hpos);
    overlay.Record.OverlayVPos = static_cast<uint8_t>(vpos);
    overlay.Record.OverlayOpacity = opacity;
    // The overlay holds its picture through a shared pointer to const, so the test's bitmap is
    // moved in rather than shared with the caller.
    overlay.Picture = std::make_shared<const TBitmap>(std::move(picture));
    PrepareOverlay(overlay, width, height);
    return overlay;
}

// Builds a DejaVu Sans text overlay of the given size, style and percent position and lays it out;
// the opacity stays at the record's default.
TOverlay TextOverlay(int32_t width, int32_t height, const std::string& text, int points, int hpos = 0, int vpos = 0,
                     uint8_t style = 0)
{
    TOverlay overlay(width, height);
    overlay.Record.OverlayText = text;
    overlay.Record.OverlayFontName = "DejaVu Sans";
    overlay.Record.OverlayFontSize = points;
    overlay.Record.OverlayFontStyle = style;
    // In byte order this is blue 0, green 0, red 255, the pixel the full-opacity text check
    // expects.
    overlay.Record.OverlayFontColor = 0x0000FF;  // red
    overlay.Record.OverlayHPos = static_cast<uint8_t>(hpos);
    overlay.Record.OverlayVPos = static_cast<uint8_t>(vpos);
    PrepareOverlay(overlay, width, height);
    return overlay;
}

// The image with the overlay blended into every row in place, as the encoder feeds it.
TBitmap Blended(const TBitmap& image, const TOverlay& overlay)
{
    // Works on a copy and passes each row as both input and output, so BlendOverlayRow is
    // exercised on rows blended in place.
    TBitmap result = image;
    for (int32_t y = 0; y < result.Height(); ++y)
        BlendOverlayRow(overlay, result.ScanLine(y), result.ScanLine(y), y, result.Width());
    return result;
}

bool Covered(const TOverlay& overlay, int32_t x, int32_t y)
{
    // The mask holds 1 bit per pixel, most significant bit first, and a clear bit marks a covered
    // pixel; x = 10 reads byte 1 under the bit 0x80 >> 2 = 0x20.
    return (overlay.Mask.ScanLine(y)[x >> 3] & (0x80 >> (x & 7))) == 0;
}

struct TBox {
    // Starts inverted so Empty stays true until the first covered pixel widens the box.
    int32_t Left = INT32_MAX, Top = INT32_MAX, Right = INT32_MIN, Bottom = INT32_MIN;  // inclusive
    bool Empty() const { return Left > Right; }
};

// The covered pixels of the mask within rows [firstRow, lastRow).
TBox InkBox(const TOverlay& overlay, int32_t firstRow, int32_t lastRow)
{
    TBox box;
    // Rows are clamped to the mask, so callers may pass ranges that run past either edge.
    for (int32_t y = std::max(firstRow, 0); y < std::min(lastRow, overlay.Mask.Height()); ++y)
        for (int32_t x = 0; x < overlay.Mask.Width(); ++x)
            if (Covered(overlay, x, y)) {
                box.Left = std::min(box.Left, x);
                box.Right = std::max(box.Right, x);
                box.Top = std::min(box.Top, y);
                box.Bottom = std::max(box.Bottom, y);
            }
    return box;
}

TEST(OverlayLayout, PositionsPlaceTheOverlayInTheFreeSpace)
{
    struct Case {
        int32_t width, height;
        int hpos, vpos;
        int32_t left, top;
    };
    // A 20 × 10 picture; free space × percent / 100, halves to even (40.5 → 40, 25.5 → 26).
    const Case cases[] = {
        {100, 60, 0, 0, 0, 0},    {100, 60, 50, 50, 40, 25}, {100, 60, 100, 100, 80, 50},
        {100, 60, 100, 0, 80, 0}, {101, 61, 50, 50, 40, 26}, {100, 60, 0, 100, 0, 50},
    };
    for (const Case& c : cases)
        for (const TRowOrder order : kOrders) {
            SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.hpos << "/" << c.vpos);
            const TBitmap logo = FlatBitmap(20, 10, order, 1, 2, 3);
            const TOverlay overlay = PictureOverlay(c.width, c.height, logo, c.hpos, c.vpos);
            // At 100/100 on 100 × 60 the free space is 80 × 50, which the whole percent places at
            // 80, 50.
            EXPECT_EQ(overlay.Left, c.left);
            EXPECT_EQ(overlay.Top, c.top);
            // A freshly prepared overlay is expected to carry no pending state flags.
            EXPECT_EQ(overlay.State, 0);
            const TBitmap image = FlatBitmap(c.width, c.height, order, 200, 200, 200);
            const TBitmap result = Blended(image, overlay);
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    const bool inside = x >= c.left && x < c.left + 20 && y >= c.top && y < c.top + 10;
                    // Only the first byte of each 3-byte pixel is checked: the picture's 1 inside
                    // its rectangle, the image's 200 everywhere else, at the default opacity of
                    // 100.
                    ASSERT_EQ(result.ScanLine(y)[3 * x], inside ? 1 : 200) << x << "," << y;
                    // The mask must cover exactly the picture's rectangle, no more and no less.
                    ASSERT_EQ(Covered(overlay, x, y), inside);
                }
        }
}

TEST(OverlayLayout, AnotherImageSizeLaysTheOverlayOutAgain)
{
    TOverlay overlay = PictureOverlay(100, 60, FlatBitmap(20, 10, TRowOrder::TopDown, 1, 2, 3), 100, 100);
    ASSERT_EQ(overlay.Left, 80);
    // Preparing again for a 200 × 120 image repositions from the stored percents (200 − 20 = 180,
    // 120 − 10 = 110) and rebuilds the mask at the new width.
    PrepareOverlay(overlay, 200, 120);
    EXPECT_EQ(overlay.Left, 180);
    EXPECT_EQ(overlay.Top, 110);
    EXPECT_EQ(overlay.Mask.Width(), 200);
}

TEST(OverlayBlend, OpacityBlendsHalvesToEven)
{
    struct Case {
        int opacity;
        uint8_t image, target, expected;
    };
    // Each expected value is image + (target − image) × opacity / 100 rounded half to even, e.g. 3
    // + (0 − 3) × 0.5 = 1.5, which rounds to 2.
    const Case cases[] = {
        {50, 0, 255, 128},  // 127.5
        {50, 1, 0, 0},      // 0.5
        {50, 3, 0, 2},      // 1.5
        {50, 255, 0, 128},  // 127.5
        {33, 0, 100, 33},   // α = 0.33 in single precision is a hair above 0.33
        {-40, 0, 100, 40},  // the magnitude counts
        {150, 7, 99, 99},   // at most 100 %
        {0, 7, 99, 7},     {100, 7, 99, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        const TOverlay overlay =
            PictureOverlay(4, 1, FlatBitmap(2, 1, TRowOrder::TopDown, c.target, c.target, c.target), 0, 0, c.opacity);
        uint8_t row[12];
        std::fill(std::begin(row), std::end(row), c.image);
        // The output starts zeroed, so any byte the blend fails to write would show up as 0.
        uint8_t out[12] = {};
        // True means this row meets the overlay.
        ASSERT_TRUE(BlendOverlayRow(overlay, out, row, 0, 4));
        EXPECT_EQ(out[0], c.expected);
        EXPECT_EQ(out[5], c.expected);
        EXPECT_EQ(out[6], c.image);  // beside the picture the input is copied
    }
}

TEST(OverlayBlend, OpacityZeroKeepsThePixelsAndHundredReplacesThem)
{
    for (const TRowOrder order : kOrders) {
        const TBitmap image = PatternBitmap(90, 40, order);
        const TBitmap logo = PatternBitmap(30, 12, order, 7);
        TOverlay picture = PictureOverlay(90, 40, logo, 50, 50, 0);
        TOverlay text = TextOverlay(90, 40, "Sample", 12);
        text.Record.OverlayOpacity = 0;
        // The opacity is changed after the first layout, so the overlay is prepared again before
        // blending.
        PrepareOverlay(text, 90, 40);
        EXPECT_TRUE(SamePixels(Blended(image, picture), image));
        EXPECT_TRUE(SamePixels(Blended(image, text), image));

        picture.Record.OverlayOpacity = 100;
        text.Record.OverlayOpacity = 100;
        PrepareOverlay(picture, 90, 40);
        PrepareOverlay(text, 90, 40);
        const TBitmap withPicture = Blended(image, picture);
        // At full opacity each of the logo's 12 rows must appear unchanged at Left, Top; 90 bytes
        // are its 30 pixels of 3 bytes.
        for (int32_t y = 0; y < 12; ++y)
            ASSERT_TRUE(std::equal(logo.ScanLine(y), logo.ScanLine(y) + 90,
                                   withPicture.ScanLine(picture.Top + y) + 3 * picture.Left));
        const TBitmap withText = Blended(image, text);
        int32_t red = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 90; ++x) {
                const uint8_t* pixel = withText.ScanLine(y) + 3 * x;
                // Covered pixels become pure red in blue, green, red byte order, and every other
                // pixel keeps the image's bytes.
                if (Covered(text, x, y)) {
                    ASSERT_EQ(pixel[0], 0);
                    ASSERT_EQ(pixel[1], 0);
                    ASSERT_EQ(pixel[2], 255);
                    ++red;
                } else {
                    ASSERT_TRUE(std::equal(pixel, pixel + 3, image.ScanLine(y) + 3 * x));
                }
            }
        // A floor on the red count, so an empty mask cannot pass the loop trivially.
        EXPECT_GT(red, 20);
    }
}

TEST(OverlayBlend, RowsTheOverlayMissesAreLeftAlone)
{
    const TOverlay overlay = PictureOverlay(50, 50, FlatBitmap(10, 10, TRowOrder::TopDown, 9, 9, 9), 0, 0);
    uint8_t input[150] = {}, output[150] = {};
    std::fill(std::begin(output), std::end(output), 77);
    // Row 10 lies just below a 10-row picture at Top 0 and row −1 above it; false plus an
    // untouched output shows nothing was written, not even a copy of the input.
    EXPECT_FALSE(BlendOverlayRow(overlay, output, input, 10, 50));
    EXPECT_FALSE(BlendOverlayRow(overlay, output, input, -1, 50));
    EXPECT_TRUE(std::all_of(std::begin(output), std::end(output), [](uint8_t v) { return v == 77; }));
}

TEST(OverlayLayout, APictureLargerThanTheImageIsClipped)
{
    struct Case {
        int position;
        int32_t offset;
    };
    // A 60 × 50 picture on a 40 × 30 image leaves −20 of free space on both axes, so 50 % places
    // it at −10 and 100 % at −20.
    const Case cases[] = {{0, 0}, {50, -10}, {100, -20}};
    for (const Case& c : cases)
        for (const TRowOrder order : kOrders) {
            SCOPED_TRACE(c.position);
            const TBitmap logo = PatternBitmap(60, 50, order, 3);
            const TOverlay overlay = PictureOverlay(40, 30, logo, c.position, c.position);
            EXPECT_EQ(overlay.Left, c.offset);
            EXPECT_EQ(overlay.Top, c.offset);
            const TBitmap result = Blended(PatternBitmap(40, 30, order), overlay);
            for (int32_t y = 0; y < 30; ++y)
                ASSERT_TRUE(std::equal(result.ScanLine(y), result.ScanLine(y) + 120,
                                       logo.ScanLine(y - c.offset) - 3 * c.offset));
        }
}

TEST(OverlayTransparency, AWhiteBackgroundLogoKeepsOnlyItsOwnPixels)
{
    // White with near-white noise (at most 8 below white: transparent at tolerance 25), a dark
    // square and one light grey pixel (55 below white on each channel: kept).
    TBitmap logo = FlatBitmap(30, 20, TRowOrder::BottomUp, 255, 255, 255);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            logo.ScanLine(y)[3 * x + (x + y) % 3] = static_cast<uint8_t>(255 - (x * 7 + y) % 9);
    // A dark 10 × 8 square at x 5 to 14, y 4 to 11, far from white on two channels.
    for (int32_t y = 4; y < 12; ++y)
        for (int32_t x = 5; x < 15; ++x) {
            uint8_t* pixel = logo.ScanLine(y) + 3 * x;
            pixel[0] = 120, pixel[1] = 10, pixel[2] = 10;
        }
    std::fill_n(logo.ScanLine(15) + 3 * 20, 3, uint8_t{200});

    TOverlay overlay(64, 48);
    overlay.Record.OverlayType = kOverlayPicture;
    overlay.Record.OverlayUseTranspColor = true;
    overlay.Record.OverlayTranspColor = 0xFFFFFF;
    overlay.Record.OverlayToleranceLevel = 25;
    overlay.Picture = std::make_shared<const TBitmap>(logo);
    PrepareOverlay(overlay, 64, 48);
    const TBitmap image = PatternBitmap(64, 48, TRowOrder::TopDown);
    const TBitmap result = Blended(image, overlay);
    int32_t changed = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (!std::equal(result.ScanLine(y) + 3 * x, result.ScanLine(y) + 3 * x + 3, image.ScanLine(y) + 3 * x)) {
                // Converts the changed pixel to picture coordinates, using wherever the layout
                // placed the picture.
                const int32_t px = x - overlay.Left, py = y - overlay.Top;
                const bool square = px >= 5 && px < 15 && py >= 4 && py < 12;
                ASSERT_TRUE(square || (px == 20 && py == 15)) << px << "," << py;
                ++changed;
            }
    // The 80 pixels of the square plus the single grey pixel, and nothing of the white background.
    EXPECT_EQ(changed, 10 * 8 + 1);
}

TEST(OverlayTransparency, ToleranceCountsSquaredDifferencesPerChannel)
{
    // Tolerance 1 accepts a channel within ±8 of the colour, not ±9; 0 accepts nothing.
    struct Case {
        uint8_t blue, green, red;
        int32_t tolerance;
        bool transparent;
    };
    const Case cases[] = {
        {10, 20, 30, 0, false},   {10, 20, 30, 1, true},       {18, 20, 30, 1, true}, {19, 20, 30, 1, false},
        {10, 20, 22, 1, true},    {10, 20, 21, 1, false},      {10, 30, 30, 2, true},  // (100 + 15) div 96 = 1
        {255, 20, 30, 255, true}, {255, 255, 255, 255, false},                         // 85 per channel at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.blue) << "," << int(c.green) << "," << int(c.red) << " < " << c.tolerance);
        // A 3 × 2 bitmap of one colour, so every pixel shares one outcome.
        TBitmap picture = FlatBitmap(3, 2, TRowOrder::BottomUp, c.blue, c.green, c.red);
        // A set bit means transparent, the reverse of Covered's test, so 0xFF is three see-through
        // pixels and 0x1F three covered ones followed by the padding.
        TBitmap mask;
        BuildTransparencyMask(picture, mask, 0x0A141E, c.tolerance);  // blue 10, green 20, red 30
        ASSERT_EQ(mask.Width(), 3);
        // Three picture bits, then the rest of the byte set.
        EXPECT_EQ(mask.ScanLine(1)[0], c.transparent ? 0xFF : 0x1F);
    }
}

TEST(OverlayText, LaidOutInsideItsBoxAtEveryPosition)
{
    struct Case {
        int hpos, vpos;
    };
    // The corners, the centre and top right cover both edge cases and the centred case on each
    // axis.
    for (const Case c : {Case{0, 0}, Case{50, 50}, Case{100, 100}, Case{100, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.hpos << "/" << c.vpos);
        const TOverlay overlay = TextOverlay(400, 200, "Sample", 24, c.hpos, c.vpos);
        ASSERT_GT(overlay.Width, 40);
        ASSERT_GT(overlay.Height, 20);
        // Flush with the edge at 0 and 100, the margins within a pixel of each other at 50.
        const int32_t right = 400 - overlay.Left - overlay.Width, bottom = 200 - overlay.Top - overlay.Height;
        // The selector turns the centred axis into 0 == 0, so one expectation per axis checks
        // flushness only at the edges.
        EXPECT_EQ(c.hpos == 0 ? overlay.Left : c.hpos == 100 ? right : 0, 0);
        EXPECT_EQ(c.vpos == 0 ? overlay.Top : c.vpos == 100 ? bottom : 0, 0);
        if (c.hpos == 50) {
            EXPECT_LE(std::abs(overlay.Left - right), 1);
        }
        if (c.vpos == 50) {
            EXPECT_LE(std::abs(overlay.Top - bottom), 1);
        }
        const TBox ink = InkBox(overlay, 0, 200);
        ASSERT_FALSE(ink.Empty());
        // Ink may begin one pixel left of the box and may reach the first column after it,
        // allowing glyphs to overhang their advance.
        EXPECT_GE(ink.Left, overlay.Left - 1);
        EXPECT_LE(ink.Right, overlay.Left + overlay.Width);
        EXPECT_GE(ink.Top, overlay.Top);
        // Vertically the ink must stay strictly inside the box's rows.
        EXPECT_LT(ink.Bottom, overlay.Top + overlay.Height);
        // The glyphs fill most of the box across; "S" and "e" reach the cap and x heights.
        EXPECT_GT(ink.Right - ink.Left, overlay.Width * 8 / 10);
    }
}

TEST(OverlayText, LinesOfATextAreAligned)
{
    struct Case {
        uint8_t alignment;
        const char* name;
    };
    for (const Case c : {Case{kAlignLeft, "left"}, Case{kAlignRight, "right"}, Case{kAlignCentre, "centre"}}) {
        SCOPED_TRACE(c.name);
        TOverlay overlay(300, 200);
        // Two lines, a narrow "I" above a wide "HHHHHH", separated by CR LF.
        overlay.Record.OverlayText = "I\r\nHHHHHH";
        overlay.Record.OverlayFontName = "DejaVu Sans";
        overlay.Record.OverlayFontSize = 20;
        overlay.Record.OverlayFontStyle = 0;
        overlay.Record.OverlayTextAlignment = c.alignment;
        PrepareOverlay(overlay, 300, 200);
        // The box must hold exactly two equal line heights, so each half is one line's band.
        const int32_t lineHeight = overlay.Height / 2;
        ASSERT_EQ(overlay.Height, 2 * lineHeight);
        const TBox narrow = InkBox(overlay, overlay.Top, overlay.Top + lineHeight);
        const TBox wide = InkBox(overlay, overlay.Top + lineHeight, overlay.Top + 2 * lineHeight);
        ASSERT_FALSE(narrow.Empty());
        ASSERT_FALSE(wide.Empty());
        // The wide line's ink must be over five times wider, so a misalignment would move its
        // edges well beyond the tolerance.
        ASSERT_GT(wide.Right - wide.Left, 5 * (narrow.Right - narrow.Left));
        // Each line's ink sits where its advance box starts, within the side bearings.
        const int32_t bearings = 4;
        if (c.alignment == kAlignLeft)
            EXPECT_NEAR(narrow.Left, wide.Left, bearings);
        else if (c.alignment == kAlignRight)
            EXPECT_NEAR(narrow.Right, wide.Right, bearings);
        else
            EXPECT_NEAR(narrow.Left + narrow.Right, wide.Left + wide.Right, bearings);
    }
}

// Rows of the box whose covered pixels run across at least nine tenths of the text's width.
std::vector<int32_t> FullWidthRows(const TOverlay& overlay)
{
    std::vector<int32_t> rows;
    for (int32_t y = overlay.Top; y < overlay.Top + overlay.Height; ++y) {
        int32_t covered = 0;
        for (int32_t x = overlay.Left; x < overlay.Left + overlay.Width; ++x)
            covered += Covered(overlay, x, y) ? 1 : 0;
        // Integer form of covered ÷ Width ≥ 0.9 that avoids division.
        if (covered * 10 >= overlay.Width * 9)
            rows.push_back(y);
    }
    return rows;
}

TEST(OverlayText, UnderlineAndStrikeOutRunAcrossTheLine)
{
    TFontRequest request;
    request.Name = "DejaVu Sans";
    request.Points = 24;
    // The ascent measured directly from the same face locates the baseline inside the laid-out
    // box.
    const int32_t ascent = TFontFace(request).Ascent();
    const TOverlay plain = TextOverlay(400, 100, "Sample", 24, 0, 50);
    const TOverlay underlined = TextOverlay(400, 100, "Sample", 24, 0, 50, kFontUnderline);
    const TOverlay struck = TextOverlay(400, 100, "Sample", 24, 0, 50, kFontStrikeOut);
    // Plain glyphs never fill nine tenths of a row, so any full-width row in the styled overlays
    // comes from the underline or strike-out.
    EXPECT_TRUE(FullWidthRows(plain).empty());
    // Glyphs stand on the baseline row Top + ascent: the underline lies below it, the
    // strike-out above it, both inside the line's box.
    const int32_t baseline = underlined.Top + ascent;
    const std::vector<int32_t> underline = FullWidthRows(underlined);
    ASSERT_FALSE(underline.empty());
    EXPECT_GE(underline.front(), baseline);
    EXPECT_LT(underline.back(), underlined.Top + underlined.Height);
    const std::vector<int32_t> strike = FullWidthRows(struck);
    ASSERT_FALSE(strike.empty());
    EXPECT_LT(strike.back(), baseline);
    // The strike-out also lies more than a quarter of the ascent below the top of the line.
    EXPECT_GT(strike.front(), struck.Top + ascent / 4);
}

TEST(OverlayText, PointsAreMeasuredAtTheResolution)
{
    TOverlay screen(2000, 1000), print(2000, 1000);
    for (TOverlay* overlay : {&screen, &print}) {
        overlay->Record.OverlayFontName = "DejaVu Sans";
        overlay->Record.OverlayFontSize = 30;
    }
    // The fourth argument gives the resolution; doubling it should about double the box, with more
    // slack across than down.
    PrepareOverlay(screen, 2000, 1000, {96, 96});
    PrepareOverlay(print, 2000, 1000, {192, 192});
    EXPECT_NEAR(print.Height, 2 * screen.Height, 2);
    EXPECT_NEAR(print.Width, 2 * screen.Width, 6);
}

TEST(OverlayText, BoldIsWiderAndAMissingFaceTakesTheBestMatch)
{
    TFontRequest request;
    request.Name = "Verdana";  // not installed: fontconfig offers its stand-in
    request.Points = 40;
    const TFontFace regular(request);
    request.Bold = true;
    const TFontFace bold(request);
    EXPECT_FALSE(regular.FamilyName().empty());
    EXPECT_GT(bold.TextWidth("Sample"), regular.TextWidth("Sample"));
    // An absurd point size must be refused with EFont rather than laid out.
    request.Points = 100000;
    EXPECT_THROW(TFontFace{request}, EFont);
}

TEST(OverlayText, GoldenMaskWithTheBundledFace)
{
    TOverlay overlay = TextOverlay(40, 20, "Hi", 9, 0, 0);
    TFontRequest request;
    request.Name = "DejaVu Sans";
    // The golden picture below only holds for this exact face, so the test stops if another face
    // was matched.
    ASSERT_EQ(TFontFace(request).FamilyName(), "DejaVu Sans") << "the DejaVu fonts are not installed";
    std::string drawn;
    // Renders the overlay box row by row as '#' for covered and '.' for clear pixels.
    for (int32_t y = overlay.Top; y < overlay.Top + overlay.Height; ++y) {
        for (int32_t x = overlay.Left; x < overlay.Left + overlay.Width; ++x)
            drawn += Covered(overlay, x, y) ? '#' : '.';
        drawn += '\n';
    }
    // DejaVu Sans at 9 points on 96 pixels per inch: 12 pixels to the em, 15 to the line.
    const char* const expected = "............\n"
                                 "............\n"
                                 "............\n"
                                 ".#.....#..#.\n"
                                 ".#.....#....\n"
                                 ".#.....#..#.\n"
                                 ".#.....#..#.\n"
                                 ".#######..#.\n"
                                 ".#.....#..#.\n"
                                 ".#.....#..#.\n"
                                 ".#.....#..#.\n"
                                 ".#.....#..#.\n"
                                 "............\n"
                                 "............\n"
                                 "............\n";
    EXPECT_EQ(drawn, expected) << drawn;
}

// A line reaching far past the mask on every side covers, inside the mask, exactly the pixels
// it covers when drawn whole into a mask large enough to hold all of it: clipping leaves out
// only what falls outside. Every style, including the synthetic ones, and lines placed partly
// above, below, left and right of the mask.
TEST(OverlayText, ALineClippedToTheMaskCoversWhatItCoversWhole)
{
    // Descenders, a two-byte UTF-8 letter, wide capitals and a long run of M make the line reach
    // far beyond the 90-pixel window.
    const std::string line = "Lumbrisk gjq\xC3\xA9 WAVY_ (x) " + std::string(40, 'M') + " end";
    struct TPlace {
        int32_t Left, Top;
    };
    // Plain, then all four style bits at once.
    for (const uint8_t style : {uint8_t{0}, uint8_t{kFontBold | kFontItalic | kFontUnderline | kFontStrikeOut}}) {
        TFontRequest request;
        request.Name = "DejaVu Sans";
        request.Points = 30;
        request.Bold = (style & kFontBold) != 0;
        request.Italic = (style & kFontItalic) != 0;
        request.Underline = (style & kFontUnderline) != 0;
        request.StrikeOut = (style & kFontStrikeOut) != 0;
        const TFontFace font(request);
        const int32_t width = font.TextWidth(line);
        // The whole line with room around it; the small mask is a window of it.
        constexpr int32_t kMargin = 64, kWindowWidth = 90, kWindowHeight = 24;
        // The reference mask leaves a 64-pixel margin on every side so no part of the line is
        // clipped there.
        TBitmap whole(width + 2 * kMargin, font.LineHeight() + 2 * kMargin, TPixelFormat::pf1bit, TRowOrder::TopDown);
        for (int32_t y = 0; y < whole.Height(); ++y)
            std::memset(whole.ScanLine(y), 0xFF, static_cast<size_t>(whole.BytesPerLine()));
        font.DrawLine(line, kMargin, kMargin, ViewOf(whole));
        // The placements push the line off the top, left and bottom, leave only its tail at −width
        // + 20, start it 5 pixels before the right edge at 85, and start it 40 rows above the top.
        for (const TPlace place : {TPlace{-30, -10}, TPlace{-500, 5}, TPlace{40, -25}, TPlace{-1000, 20},
                                   TPlace{-width + 20, 0}, TPlace{85, 0}, TPlace{0, -40}}) {
            SCOPED_TRACE(std::to_string(style) + " at " + std::to_string(place.Left) + ", " +
                         std::to_string(place.Top));
            TBitmap window(kWindowWidth, kWindowHeight, TPixelFormat::pf1bit, TRowOrder::TopDown);
            for (int32_t y = 0; y < window.Height(); ++y)
                std::memset(window.ScanLine(y), 0xFF, static_cast<size_t>(window.BytesPerLine()));
            font.DrawLine(line, place.Left, place.Top, ViewOf(window));
            int32_t differences = 0;
            for (int32_t y = 0; y < kWindowHeight; ++y)
                for (int32_t x = 0; x < kWindowWidth; ++x) {
                    // Maps a window pixel to the same point of the line in the reference mask.
                    const int32_t wholeX = x - place.Left + kMargin, wholeY = y - place.Top + kMargin;
                    // Points outside the reference mask count as blank, which is a set bit.
                    const bool expected = wholeX < 0 || wholeY < 0 || wholeX >= whole.Width() ||
                                          wholeY >= whole.Height() || MaskBit(whole.ScanLine(wholeY), wholeX);
                    differences += MaskBit(window.ScanLine(y), x) != expected ? 1 : 0;
                }
            EXPECT_EQ(differences, 0);
        }
    }
}

TEST(OverlayText, AnEmptyTextCoversNothing)
{
    const TOverlay overlay = TextOverlay(50, 30, "", 12, 50, 50);
    // An empty text is laid out with no height and so meets no row.
    EXPECT_EQ(overlay.Height, 0);
    uint8_t row[150] = {};
    EXPECT_FALSE(BlendOverlayRow(overlay, row, row, 15, 50));
}

TEST(OverlayPicture, LoadsThroughThePictureLoaderAndKeepsTheOldPictureOnFailure)
{
    test::TTempFolder folder;
    const std::string path = folder.Path("logo.ppm");
    test::WriteBytes(path, test::EncodePpm(test::TestPattern(3, 2)));
    TOverlay overlay(10, 10);
    overlay.Record.OverlayType = kOverlayPicture;
    overlay.Record.OverlayImageFileName = path;
    // The reload flag makes PrepareOverlay read the file, and a successful load clears every state
    // flag.
    overlay.State |= kOverlayReloadPicture;
    PrepareOverlay(overlay, 10, 10);
    EXPECT_EQ(overlay.State, 0);
    EXPECT_EQ(overlay.Width, 3);
    EXPECT_EQ(overlay.PictureInfo,
              "File Name: " + path + " \r\nType: Portable pixel/gray map image\r\nDimensions: 3 x 2");

    overlay.Record.OverlayImageFileName = folder.Path("missing.png");
    overlay.State |= kOverlayReloadPicture;
    // A failed load throws EPictureRead, leaves only the load-failed flag set, clears the
    // description, and keeps the earlier 3-pixel-wide picture.
    EXPECT_THROW(PrepareOverlay(overlay, 10, 10), EPictureRead);
    EXPECT_EQ(overlay.State, kOverlayLoadFailed);
    EXPECT_EQ(overlay.PictureInfo, "");
    EXPECT_EQ(overlay.Picture->Width(), 3);
}

TEST(OverlayState, EditsAddTheFlagsOfWhatMustBeDoneAgain)
{
    struct Case {
        const char* name;
        void (*edit)(TOverlayRecord&);
        uint8_t flags;
    };
    // Each edit is compared with the default record: opacity needs nothing redone, position sets
    // Moved, content fields set ContentChanged, and a file name counts only for a picture overlay.
    const Case cases[] = {
        {"nothing", [](TOverlayRecord&) {}, 0},
        {"opacity", [](TOverlayRecord& r) { r.OverlayOpacity = 30; }, 0},
        {"position", [](TOverlayRecord& r) { r.OverlayHPos = 10; }, kOverlayMoved},
        {"text", [](TOverlayRecord& r) { r.OverlayText = "x"; }, kOverlayContentChanged},
        {"font size", [](TOverlayRecord& r) { r.OverlayFontSize = 20; }, kOverlayContentChanged},
        {"tolerance", [](TOverlayRecord& r) { r.OverlayToleranceLevel = 60; }, kOverlayContentChanged},
        {"picture file of a text", [](TOverlayRecord& r) { r.OverlayImageFileName = "a.png"; }, 0},
        {"to a picture",
         [](TOverlayRecord& r) {
             r.OverlayType = kOverlayPicture;
             r.OverlayImageFileName = "a.png";
         },
         kOverlayContentChanged | kOverlayReloadPicture},
        {"moved text",
         [](TOverlayRecord& r) {
             r.OverlayVPos = 0;
             r.OverlayFontColor = 0;
         },
         kOverlayMoved | kOverlayContentChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOverlayRecord after = NewOverlayRecord();
        c.edit(after);
        EXPECT_EQ(OverlayEditFlags(NewOverlayRecord(), after), c.flags);
    }
    TOverlayRecord picture = NewOverlayRecord();
    picture.OverlayType = kOverlayPicture;
    picture.OverlayImageFileName = "a.png";
    TOverlayRecord other = picture;
    other.OverlayImageFileName = "b.png";
    // Between two picture records that differ only in the file name, only the reload flag is
    // expected.
    EXPECT_EQ(OverlayEditFlags(picture, other), kOverlayReloadPicture);
}

TEST(OverlayText, LinesBreakAtEveryLineEnd)
{
    struct Case {
        const char* text;
        std::vector<std::string_view> lines;
    };
    // An empty text gives no lines, a trailing CR LF adds no empty line, a blank line between two
    // is kept, and lone LF and CR break too.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\r\n", {"one"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayLines(c.text), c.lines) << c.text;
}

TEST(OverlayToolbar, PresetsAndTheToleranceScale)
{
    // Nine presets; lookups use the exact strings shown, and a name outside the presets such as
    // "Defined" gives no value.
    ASSERT_EQ(OverlayPositionPresets().size(), 9u);
    EXPECT_EQ(OverlayPositionPresets().front().Name, "Top Left");
    const auto centre = OverlayPositionPreset("Center ");
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(centre->HPos, 50);
    EXPECT_EQ(centre->VPos, 50);
    const auto bottomRight = OverlayPositionPreset("Bottom Right");
    ASSERT_TRUE(bottomRight.has_value());
    EXPECT_EQ(bottomRight->HPos, 100);
    EXPECT_EQ(bottomRight->VPos, 100);
    EXPECT_EQ(OverlayPositionPreset("Top Center")->HPos, 50);
    EXPECT_FALSE(OverlayPositionPreset("Defined").has_value());

    struct Case {
        int32_t position, level;
    };
    // The slider maps 1:1 up to 50, climbs more steeply above it (51 → 52, 80 → 110, 81 → 117, 100
    // → 250), and clamps below 0 and above 100.
    for (const Case c : {Case{0, 0}, Case{25, 25}, Case{50, 50}, Case{51, 52}, Case{80, 110}, Case{81, 117},
                         Case{100, 250}, Case{-5, 0}, Case{120, 250}})
        EXPECT_EQ(ToleranceLevelOfSlider(c.position), c.level) << c.position;
}

}  // namespace
}  // namespace lumbrisk
