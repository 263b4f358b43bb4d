// The prefilter kinds, their window and edge rules, and band filtering with a selection mask.
// The golden hashes were checked against a separate plain implementation of the same rules
// (every window member looked up by mirrored coordinates, medians by sorting, exact fractions).
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap/bitmap.h"
#include "imaging/pixel_tables.h"
#include "imaging/prefilter_band.h"
#include "imaging/prefilter_kinds.h"
#include "imaging/prefilter_window.h"

namespace lumbrisk {
namespace {

// Deterministic noise over a gradient: the xor of the scaled coordinates and channel, shifted down
// 7 bits, adds 0..47 to x × 5 + y × 3 + channel × 40, all taken mod 256.
uint8_t GeneratedChannel(uint32_t x, uint32_t y, uint32_t channel)
{
    const uint32_t mixed = (x * 73856093u) ^ (y * 19349663u) ^ (channel * 83492791u);
    return static_cast<uint8_t>((x * 5 + y * 3 + channel * 40 + (mixed >> 7) % 48) % 256);
}

// Gradients with a little noise, blue first.
TBitmap GeneratedPicture(int32_t width, int32_t height, TRowOrder order)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t channel = 0; channel < 3; ++channel)
                picture.ScanLine(y)[x * 3 + channel] = GeneratedChannel(x, y, channel);
    return picture;
}

// Sets every byte of every row to `level`; used where any correct filter must return its input.
TBitmap FlatPicture(int32_t width, int32_t height, uint8_t level, TRowOrder order)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < height; ++y)
        std::fill_n(picture.ScanLine(y), width * 3, level);
    return picture;
}

// Brace initialization below fills these fields in order: code, radius, strength, mask, mask
// value, copy flag. The defaults are radius 1, strength 50, no mask and copying on.
struct TFilterCall {
    int32_t Code = 0;
    int32_t Radius = 1;
    int32_t Strength = 50;
    const TBitmapView* Mask = nullptr;
    uint8_t MaskValue = 0;
    bool CopyUnprocessed = true;
};

// Filters the whole picture band by band, as the encoding run does, into `result` (which keeps
// what the call does not write).
void FilterPicture(TBitmap& picture, const TFilterCall& call, TBitmap& result)
{
    // One top-down band is reused for every three-row slice, while the picture may be in either
    // order; both are accessed only through ScanLine row indexes.
    TBitmap band(picture.Width(), 3, TPixelFormat::pf24bit, TRowOrder::TopDown);
    // One padding object serves the whole picture and is passed to each band call in order from
    // the top.
    TPrefilterPadding padding;
    for (int32_t top = 0; top < picture.Height(); top += 3) {
        TPrefilterBandRequest request;
        request.Source = ViewOf(picture);
        request.Top = top;
        request.Rows = std::min(3, picture.Height() - top);
        request.Radius = call.Radius;
        request.Strength = call.Strength;
        request.FilterCode = call.Code;
        request.Mask = call.Mask;
        request.MaskValue = call.MaskValue;
        request.CopyUnprocessed = call.CopyUnprocessed;
        // Loading the band from `result` first means any byte the call leaves unwritten goes back
        // into `result` unchanged.
        for (int32_t row = 0; row < request.Rows; ++row)
            std::copy_n(result.ScanLine(top + row), picture.Width() * 3, band.ScanLine(row));
        PrefilterBand(request, ViewOf(band), padding);
        // Copies the band back over the same rows, so `result` ends up holding every filtered
        // band.
        for (int32_t row = 0; row < request.Rows; ++row)
            std::copy_n(band.ScanLine(row), picture.Width() * 3, result.ScanLine(top + row));
    }
}

TBitmap Filtered(TBitmap& picture, const TFilterCall& call)
{
    // Starting from a copy of the picture makes every unwritten pixel equal to the source.
    TBitmap result = picture;
    FilterPicture(picture, call, result);
    return result;
}

uint64_t PixelHash(const TBitmap& picture)
{
    // Folds in each pixel byte FNV-1a style: xor it in, then multiply by the 64-bit prime. Only
    // width × 3 bytes per row count, so row padding and the memory order of rows do not change the
    // hash.
    uint64_t hash = 0xcbf29ce484222325u;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t i = 0; i < picture.Width() * 3; ++i) {
            hash ^= picture.ScanLine(y)[i];
            hash *= 0x100000001b3u;
        }
    return hash;
}

// The kind must be one the table holds, since the returned entry is dereferenced directly.
int32_t CodeOf(int32_t kind)
{
    return PrefilterKindEntry(kind)->FilterCode;
}

TEST(PrefilterWindow, DiscSizesAndOffsets)
{
    // Radius 1 gives the full 3 × 3 square of 9; from radius 2 up, each size is the count of
    // offsets with dx² + dy² ≤ r².
    const int32_t sizes[] = {9, 13, 29, 49, 81, 113, 149, 197, 253};
    for (int32_t radius = 1; radius <= 9; ++radius)
        EXPECT_EQ(DiscWindow(radius).size(), static_cast<size_t>(sizes[radius - 1])) << radius;
    // Byte offsets follow the signed row step of the buffer read.
    const std::vector<ptrdiff_t> offsets = WindowOffsets({{-1, -1}, {0, 0}, {2, 1}}, -100);
    // Each offset is dy × step + 3 × dx: (−1, −1) gives 100 − 3 = 97, and (2, 1) gives −100 + 6 =
    // −94.
    EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{97, 0, -94}));
}

TEST(PrefilterWindow, EdgesOfASlidingDisc)
{
    // Radius 2: rows ±2 hold dx = 0 only (dx² + 4 ≤ 4), rows ±1 span dx ±1 (dx² + 1 ≤ 4), row 0 ±2.
    const TWindowEdges edges = WindowEdges(DiscWindow(2));
    const std::vector<std::pair<int32_t, int32_t>> entering = {{0, -2}, {1, -1}, {2, 0}, {1, 1}, {0, 2}};
    const std::vector<std::pair<int32_t, int32_t>> leaving = {{-1, -2}, {-2, -1}, {-3, 0}, {-2, 1}, {-1, 2}};
    ASSERT_EQ(edges.Entering.size(), entering.size());
    ASSERT_EQ(edges.Leaving.size(), leaving.size());
    for (size_t row = 0; row < entering.size(); ++row) {
        EXPECT_EQ(std::make_pair(edges.Entering[row].Dx, edges.Entering[row].Dy), entering[row]);
        EXPECT_EQ(std::make_pair(edges.Leaving[row].Dx, edges.Leaving[row].Dy), leaving[row]);
    }
}

TEST(PrefilterWindow, MirrorRepeatsTheEdgePixel)
{
    struct TCase {
        int32_t Position, Size, Expected;
    };
    // Before the start, a position p maps to −1 − p, and past the end to 2 × size − 1 − p (−3 → 2
    // and 12 → 7 for size 10). Positions further out still land inside, as −5 → 1 and 6 → 0 for
    // size 2, and every position maps to 0 for size 1.
    const TCase cases[] = {{-1, 10, 0}, {-3, 10, 2}, {0, 10, 0}, {9, 10, 9}, {10, 10, 9},
                           {12, 10, 7}, {-5, 2, 1},  {6, 2, 0},  {-4, 1, 0}, {3, 1, 0}};
    for (const TCase& test : cases)
        EXPECT_EQ(MirrorCoordinate(test.Position, test.Size), test.Expected) << test.Position << " " << test.Size;
}

TEST(PrefilterKinds, TableMapsKindsToFilterCodes)
{
    // These are the filter codes of kinds 1 to 5 in order; the lookups run both ways and return
    // null for kind 0 and code 6.
    const int32_t codes[] = {8, 7, 5, 9, 4};
    ASSERT_EQ(PrefilterKinds().size(), 5u);
    for (int32_t kind = 1; kind <= 5; ++kind) {
        ASSERT_NE(PrefilterKindEntry(kind), nullptr);
        EXPECT_EQ(PrefilterKindEntry(kind)->FilterCode, codes[kind - 1]);
        EXPECT_EQ(PrefilterCodeEntry(codes[kind - 1])->Kind, kind);
    }
    EXPECT_EQ(PrefilterKindEntry(0), nullptr);
    EXPECT_EQ(PrefilterCodeEntry(7 - 1), nullptr);
    // The median rank is half the window size rounded half-even, so 13 gives 6.5 → 6, and it never
    // drops below 1.
    EXPECT_EQ(HalfWindowCount(9), 4);
    EXPECT_EQ(HalfWindowCount(13), 6);
    EXPECT_EQ(HalfWindowCount(81), 40);
    EXPECT_EQ(HalfWindowCount(1), 1);
}

// One pixel of a 3 × 3 grey neighbourhood (radius 1), worked out by hand.
struct THandCase {
    const char* Name;
    int32_t Kind;
    int32_t Strength;
    uint8_t Centre;
    std::vector<uint8_t> Neighbours;  // the eight others, any order
    uint8_t Expected;
};

TEST(PrefilterKinds, HandComputedRadiusOnePixels)
{
    const std::vector<uint8_t> ramp = {10, 20, 30, 40, 60, 70, 80, 90};
    const std::vector<THandCase> cases = {
        // Nine values 10..90: the 4th largest is 60, not the middle 50. Deviation 3 × round(10 ×
        // 300 / 110) = 81: replaced under threshold 850 (strength 100), kept under 50.
        {"noise removal takes the 4th largest", 3, 100, 50, ramp, 60},
        {"noise removal keeps a distant pixel", 3, 50, 50, ramp, 50},
        // 50 + (60 − 50) × 0.5.
        {"range equalizing halfway", 4, 50, 50, ramp, 55},
        // Halves go to the even neighbour: 50 + 11 × 0.5 = 55.5 and 50 + 9 × 0.5 = 54.5.
        {"range equalizing rounds 55.5 up", 4, 50, 50, {10, 20, 30, 40, 61, 70, 80, 90}, 56},
        {"range equalizing rounds 54.5 down", 4, 50, 50, {10, 20, 30, 40, 59, 70, 80, 90}, 54},
        // Mean (10 + 8 × 55) / 9 = 50; weight 0.5 at strength 50: 10 + 40 × 0.5.
        {"unsharp masking", 1, 50, 10, std::vector<uint8_t>(8, 55), 30},
        // Weight of the own value (100 − 25) / 100 at radius 1: 50 + (10 − 50) × 0.75.
        {"smoothing", 5, 25, 10, std::vector<uint8_t>(8, 55), 20},
        // Lumas 40 and 8 × 100: M = 101; g = 101 / 41; 40 × g = 98.5 → 99.
        {"luma equalizing", 2, 100, 40, std::vector<uint8_t>(8, 100), 99},
        // g = 1 + (101 / 41 − 1) × 0.5; 40 × g = 69.27.
        {"luma equalizing at half strength", 2, 50, 40, std::vector<uint8_t>(8, 100), 69},
    };
    for (const THandCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Nine grey pixels of three equal bytes each, so all three output channels must agree.
        std::vector<uint8_t> pixels(9 * 3);
        const std::vector<TWindowMember> window = DiscWindow(1);
        size_t neighbour = 0;
        // Member i fills pixel i; with the 9-byte row step used below, the block is 3 × 3 and the
        // centre is pixel 4.
        for (size_t member = 0; member < window.size(); ++member) {
            const bool centre = window[member].Dx == 0 && window[member].Dy == 0;
            std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(member) * 3, 3,
                        centre ? test.Centre : test.Neighbours[neighbour++]);
        }
        TPrefilterFactors factors;
        factors.Strength = test.Strength;
        factors.Radius = 1;
        // Window size 9 matches the member count of DiscWindow(1).
        factors.WindowSize = 9;
        const std::unique_ptr<TPrefilterKind> kind = PrefilterKindEntry(test.Kind)->Make(factors);
        uint8_t out[3] = {};
        const std::vector<ptrdiff_t> offsets = WindowOffsets(window, 9);
        // Begin is called on the centre before Filter, with only the window offsets filled in,
        // since no sliding follows.
        kind->Begin(pixels.data() + 4 * 3, {offsets, {}, {}});
        kind->Filter(pixels.data() + 4 * 3, out);
        EXPECT_EQ(out[0], test.Expected);
        EXPECT_EQ(out[1], test.Expected);
        EXPECT_EQ(out[2], test.Expected);
    }
}

TEST(PrefilterKinds, LumaEqualizingClampsAt255)
{
    // Pure blue (table luma 29) among grey 100: g = 101 / 30, blue 255 × g clamps.
    std::vector<uint8_t> pixels(9 * 3, 100);
    pixels[4 * 3 + 0] = 255;
    pixels[4 * 3 + 1] = 0;
    pixels[4 * 3 + 2] = 0;
    ASSERT_EQ(TableLuma(0, 0, 255), 29);
    TPrefilterFactors factors;
    factors.Strength = 100;
    factors.WindowSize = 9;
    const std::unique_ptr<TPrefilterKind> kind = PrefilterKindEntry(2)->Make(factors);
    uint8_t out[3] = {};
    const std::vector<ptrdiff_t> offsets = WindowOffsets(DiscWindow(1), 9);
    kind->Begin(pixels.data() + 4 * 3, {offsets, {}, {}});
    kind->Filter(pixels.data() + 4 * 3, out);
    // Blue 255 × 101 / 30 ≈ 858 is capped at 255, while green and red stay 0 because the gain only
    // multiplies.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
}

TEST(PrefilterBand, FlatGreyIsUnchangedByEveryKind)
{
    // On flat grey every kind sees a window of equal values, so its output must equal its input.
    // Levels 0 and 255 also cover the zero-sum skip of noise removal and the cap at 255.
    for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown})
        for (const TPrefilterKindEntry& entry : PrefilterKinds())
            for (const int32_t radius : {1, 2, 5})
                for (const int32_t strength : {1, 50, 100})
                    for (const uint8_t level : {0, 1, 128, 255}) {
                        TBitmap picture = FlatPicture(13, 8, level, order);
                        const TBitmap result = Filtered(picture, {entry.FilterCode, radius, strength});
                        ASSERT_EQ(PixelHash(result), PixelHash(picture))
                            << entry.Name << " radius " << radius << " strength " << strength << " level "
                            << int{level};
                    }
}

struct TGoldenCase {
    int32_t Width, Height, Kind, Radius, Strength;
    uint64_t Hash;
};

TEST(PrefilterBand, GoldenPicturesOfEveryKindInBothRowOrders)
{
    const TGoldenCase cases[] = {
        {37, 23, 1, 2, 70, 0x9d268ea403bec357u},
        {37, 23, 2, 3, 80, 0xf4ea227399e0c40cu},
        {37, 23, 3, 2, 60, 0x1d84a04101ff6542u},
        {37, 23, 3, 1, 100, 0x10aa92cccd861581u},
        {37, 23, 4, 5, 50, 0xfb865a1422bcea34u},
        {37, 23, 5, 1, 30, 0xe440aca446ebbba2u},
        {37, 23, 5, 5, 60, 0x11cdd12f97622468u},
        // Smaller than 2r + 1 in both directions: all of it comes from mirrored padding.
        {4, 3, 3, 5, 100, 0x855fabd664e3a41eu},
        {4, 3, 5, 5, 20, 0x30efce32ed300ddau},
        {2, 1, 1, 8, 100, 0x46277e052b17b5f4u},
        {1, 1, 2, 1, 100, 0xd96bc6186c295f22u},
    };
    for (const TGoldenCase& test : cases)
        for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
            TBitmap picture = GeneratedPicture(test.Width, test.Height, order);
            const TBitmap result = Filtered(picture, {CodeOf(test.Kind), test.Radius, test.Strength});
            EXPECT_EQ(PixelHash(result), test.Hash)
                << test.Width << "x" << test.Height << " kind " << test.Kind << " radius " << test.Radius
                << (order == TRowOrder::TopDown ? " top-down" : " bottom-up");
        }
}

TEST(PrefilterBand, StrengthOneChangesLittleExceptWideSmoothing)
{
    // Levels 100..147 of some noise, so that no window spans more than 48 levels.
    TBitmap picture(30, 20, TPixelFormat::pf24bit, TRowOrder::BottomUp);
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t i = 0; i < picture.Width() * 3; ++i)
            picture.ScanLine(y)[i] = static_cast<uint8_t>(100 + GeneratedChannel(i / 3, y, i % 3) % 48);
    for (const TPrefilterKindEntry& entry : PrefilterKinds()) {
        // Runs radius 3 at strength 1 for each kind; every kind but smoothing must move no byte by
        // more than 3.
        const TBitmap result = Filtered(picture, {entry.FilterCode, 3, 1});
        int32_t largest = 0;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t i = 0; i < picture.Width() * 3; ++i)
                largest = std::max(largest, std::abs(result.ScanLine(y)[i] - picture.ScanLine(y)[i]));
        // Smoothing at radius 3 keeps only (20 − 0.2) / 100 = 0.198 of the own value, so even
        // strength 1 pulls pixels far toward the mean.
        if (entry.Kind == 5)
            EXPECT_GT(largest, 10) << entry.Name;  // 80.2 % of the mean even at strength 1
        else
            EXPECT_LE(largest, 3) << entry.Name;
    }
}

// Mask with the left `selectedColumns` columns selected (bit 0), the rest unselected.
TBitmap LeftSelectedMask(int32_t width, int32_t height, int32_t selectedColumns)
{
    // Mask sizes are rounded up to multiples of 8, so 21 × 11 becomes 24 × 16. Bytes start at 0xFF
    // (unselected), and the left columns are cleared most significant bit first: column x is bit
    // 0x80 >> (x & 7) of byte x >> 3.
    TBitmap mask((width + 7) / 8 * 8, (height + 7) / 8 * 8, TPixelFormat::pf1bit, TRowOrder::BottomUp);
    for (int32_t y = 0; y < mask.Height(); ++y) {
        uint8_t* row = mask.ScanLine(y);
        std::fill_n(row, mask.BytesPerLine(), 0xFF);
        for (int32_t x = 0; x < selectedColumns; ++x)
            row[x >> 3] = static_cast<uint8_t>(row[x >> 3] & ~(0x80 >> (x & 7)));
    }
    return mask;
}

TEST(PrefilterBand, MaskValueChoosesTheAreaAndCopyFlagTheRest)
{
    const int32_t width = 21;
    const int32_t height = 11;
    const int32_t selected = 9;
    TBitmap picture = GeneratedPicture(width, height, TRowOrder::TopDown);
    TBitmap mask = LeftSelectedMask(width, height, selected);
    const TBitmapView maskView = ViewOf(mask);
    const int32_t code = CodeOf(1);
    // This unmasked run is the reference for treated pixels, and it must differ from the source or
    // the checks below would prove nothing.
    const TBitmap everywhere = Filtered(picture, {code, 2, 90});
    ASSERT_NE(PixelHash(everywhere), PixelHash(picture));

    struct TAreaCase {
        const char* Name;
        uint8_t MaskValue;
        bool Copy;
    };
    const TAreaCase cases[] = {{"base area, copying the rest", 0, true},
                               {"selected area, copying the rest", 255, true},
                               {"base area, leaving the rest", 0, false},
                               {"selected area, leaving the rest", 255, false}};
    for (const TAreaCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Pre-filled with 7, so pixels that the call neither filters nor copies can be told apart.
        TBitmap result = FlatPicture(width, height, 7, TRowOrder::BottomUp);
        FilterPicture(picture, {code, 2, 90, &maskView, test.MaskValue, test.Copy}, result);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Mask value 255 treats the left nine columns (bit clear) and 0 the rest. Treated
                // pixels must equal the unmasked run, so windows still read the full source across
                // the mask edge.
                const bool treated = (x < selected) == (test.MaskValue == 255);
                // Untreated pixels must equal the source when copying, and otherwise stay 7.
                const uint8_t* expected = treated     ? everywhere.ScanLine(y) + x * 3
                                          : test.Copy ? picture.ScanLine(y) + x * 3
                                                      : nullptr;
                for (int32_t channel = 0; channel < 3; ++channel)
                    ASSERT_EQ(result.ScanLine(y)[x * 3 + channel], expected ? expected[channel] : 7) << x << "," << y;
            }
    }
}

TEST(PrefilterBand, RefusesWhatDoesNotFit)
{
    TBitmap picture = GeneratedPicture(8, 8, TRowOrder::BottomUp);
    TBitmap band(8, 3, TPixelFormat::pf24bit, TRowOrder::TopDown);
    // The one-bit mask has 4 rows, fewer than the picture's 8.
    TBitmap narrowMask(8, 4, TPixelFormat::pf1bit);
    const TBitmapView maskView = ViewOf(narrowMask);
    TPrefilterPadding padding;
    struct TBadCase {
        const char* Name;
        int32_t Code, Top, Rows;
        const TBitmapView* Mask;
    };
    // Each case must throw EPrefilter: code 6 belongs to no kind, four rows exceed the three-row
    // band, rows 6..8 run past an 8-row picture, and the mask is too short.
    const TBadCase cases[] = {{"unknown code", 6, 0, 3, nullptr},
                              {"four rows", 4, 0, 4, nullptr},
                              {"below the picture", 4, 6, 3, nullptr},
                              {"mask too small", 4, 0, 3, &maskView}};
    for (const TBadCase& test : cases) {
        TPrefilterBandRequest request;
        request.Source = ViewOf(picture);
        request.FilterCode = test.Code;
        request.Top = test.Top;
        request.Rows = test.Rows;
        request.Mask = test.Mask;
        EXPECT_THROW(PrefilterBand(request, ViewOf(band), padding), EPrefilter) << test.Name;
    }
}

}  // namespace
}  // namespace lumbrisk
