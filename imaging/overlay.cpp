/*
 * Lays a watermark overlay out for an image size and blends it, row by row, into 24-bit pixels.
 * PrepareOverlay rebuilds the opacity blend table when the opacity changed and resizes the
 * image-sized 1-bit mask. When State has any flag, it also reloads the picture if asked, runs
 * LayOutPicture or LayOutText to place the box and clear the mask bits it covers, and then zeroes
 * State. OverlayEditFlags turns a record edit into those flags. BlendOverlayRow only reads the
 * prepared overlay, mixing each covered pixel towards the font colour or the picture pixel through
 * the table.
 */
#include "imaging/overlay.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/rounding.h"
#include "imaging/font_face.h"
#include "imaging/mask_bits.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The character set code that asks for the system's own; text is Unicode here, so the code is
// only carried through profiles.
constexpr uint8_t kDefaultCharset = 1;

// Sets every bit, padding bytes included, to 1 (uncovered), so each layout starts from an empty
// mask and clears only what it covers.
void FillMask(TBitmap& mask)
{
    for (int32_t y = 0; y < mask.Height(); ++y)
        std::memset(mask.ScanLine(y), 0xFF, static_cast<size_t>(mask.BytesPerLine()));
}

// round((free space) × percent / 100), the placement of a box in the space the image leaves.
int32_t PlaceAt(int32_t imageSize, int32_t boxSize, int32_t percent)
{
    // Example: image 1000, box 200, percent 50 gives 800 × 50 / 100 = 400. A box wider than the
    // image gets a negative offset: 100 against 300 at 50 gives -100, overhanging both edges
    // alike.
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(imageSize - boxSize) * percent / 100));
}

void LoadOverlayPicture(TOverlay& overlay, TOverlayPictures* pictures)
{
    const std::string& fileName = overlay.Record.OverlayImageFileName;
    // Without a shared cache, a temporary TOverlayPictures with no memory limit reads the file, so
    // nothing is kept between calls.
    try {
        const TOverlayPicture picture = pictures != nullptr
                                            ? pictures->Load(fileName)
                                            : TOverlayPictures(std::numeric_limits<uint64_t>::max()).Load(fileName);
        overlay.Picture = picture.Bitmap;
        overlay.PictureInfo = "File Name: " + fileName + " \r\nType: " + picture.FormatName +
                              "\r\nDimensions: " + std::to_string(overlay.Picture->Width()) + " x " +
                              std::to_string(overlay.Picture->Height());
        // A new picture needs its transparency mask built again, whatever its size.
        overlay.State |= kOverlayContentChanged;
    } catch (...) {
        // Overlay.Picture is assigned only after Load returns, so a failure keeps the old picture;
        // State 5 asks the next PrepareOverlay to reload and rebuild.
        overlay.State = kOverlayLoadFailed;
        overlay.PictureInfo.clear();
        throw;
    }
}

// Measures every line with a font built from the record and the resolution. The box is as wide as
// the widest line and lineCount × line height tall. It is placed, the mask is reset, and each line
// is drawn into the mask view. Empty text yields no lines and no font, so the box is 0 × 0 and the
// draw loop never runs with a null font.
void LayOutText(TOverlay& overlay, int32_t imageWidth, int32_t imageHeight, const TOverlayResolution& resolution)
{
    const TOverlayRecord& record = overlay.Record;
    const std::vector<std::string_view> lines = OverlayLines(record.OverlayText);
    std::vector<int32_t> widths;
    int32_t maxWidth = 0, lineHeight = 0;
    std::unique_ptr<TFontFace> font;
    if (!lines.empty()) {
        TFontRequest request;
        request.Name = record.OverlayFontName;
        request.Points = record.OverlayFontSize;
        request.HorizontalResolution = resolution.Horizontal;
        request.VerticalResolution = resolution.Vertical;
        request.Bold = (record.OverlayFontStyle & kFontBold) != 0;
        request.Italic = (record.OverlayFontStyle & kFontItalic) != 0;
        request.Underline = (record.OverlayFontStyle & kFontUnderline) != 0;
        request.StrikeOut = (record.OverlayFontStyle & kFontStrikeOut) != 0;
        font = std::make_unique<TFontFace>(request);
        lineHeight = font->LineHeight();
        for (const std::string_view line : lines) {
            widths.push_back(font->TextWidth(line));
            maxWidth = std::max(maxWidth, widths.back());
        }
    }
    const auto lineCount = static_cast<int32_t>(lines.size());
    overlay.Width = maxWidth;
    overlay.Height = lineCount * lineHeight;
    overlay.Left = PlaceAt(imageWidth, overlay.Width, record.OverlayHPos);
    overlay.Top = PlaceAt(imageHeight, overlay.Height, record.OverlayVPos);
    FillMask(overlay.Mask);
    const TBitmapView mask = ViewOf(overlay.Mask);
    for (int32_t i = 0; i < lineCount; ++i) {
        int32_t left = overlay.Left;
        if (lineCount > 1 && record.OverlayTextAlignment == kAlignRight)
            left += maxWidth - widths[i];
        else if (lineCount > 1 && record.OverlayTextAlignment == kAlignCentre)
            left += (maxWidth - widths[i]) / 2;
        font->DrawLine(lines[i], left, overlay.Top + i * lineHeight, mask);
    }
}

// The box takes the picture's size, or 0 × 0 without one, and its bits are cleared only where it
// lies inside the image. With a transparent colour, mask bits go back to 1 wherever the picture is
// near that colour, so the image shows through there.
void LayOutPicture(TOverlay& overlay, int32_t imageWidth, int32_t imageHeight, bool rebuildTransparency)
{
    const TOverlayRecord& record = overlay.Record;
    overlay.Width = overlay.Picture ? overlay.Picture->Width() : 0;
    overlay.Height = overlay.Picture ? overlay.Picture->Height() : 0;
    overlay.Left = PlaceAt(imageWidth, overlay.Width, record.OverlayHPos);
    overlay.Top = PlaceAt(imageHeight, overlay.Height, record.OverlayVPos);
    FillMask(overlay.Mask);
    // Clamped to the image. Example: Left -50, width 200 in an image 100 wide gives columns 0 to
    // 100.
    const int32_t firstColumn = std::max(overlay.Left, 0);
    const int32_t lastColumn = std::min(imageWidth, overlay.Left + overlay.Width);
    const int32_t firstRow = std::max(overlay.Top, 0);
    const int32_t lastRow = std::min(imageHeight, overlay.Top + overlay.Height);
    for (int32_t y = firstRow; y < lastRow; ++y)
        ClearMaskBits(overlay.Mask.ScanLine(y), firstColumn, lastColumn);
    if (!overlay.Picture || overlay.Picture->Empty() || !record.OverlayUseTranspColor)
        return;
    TBitmap& transparent = overlay.TransparencyMask;
    // The size check catches a mask built for a picture of another size. A new picture of the same
    // size relies on the kOverlayContentChanged flag that LoadOverlayPicture sets.
    if (rebuildTransparency || transparent.Width() != overlay.Width || transparent.Height() != overlay.Height)
        BuildTransparencyMask(*overlay.Picture, transparent, record.OverlayTranspColor, record.OverlayToleranceLevel);
    for (int32_t y = firstRow; y < lastRow; ++y) {
        // y - Top stays within the picture's rows because firstRow ≥ Top and lastRow ≤ Top +
        // Height.
        const uint8_t* see = transparent.ScanLine(y - overlay.Top);
        uint8_t* row = overlay.Mask.ScanLine(y);
        for (int32_t x = firstColumn; x < lastColumn; ++x)
            if (MaskBit(see, x - overlay.Left))
                SetMaskBit(row, x);
    }
}

}  // namespace

TOverlayRecord NewOverlayRecord()
{
    TOverlayRecord record;
    record.OverlayType = kOverlayText;
    // 50 centres the box through PlaceAt. Tolerance 25 is the level at slider position 25, since
    // ToleranceLevelOfSlider returns p up to 50.
    record.OverlayHPos = 50;
    record.OverlayVPos = 50;
    record.OverlayOpacity = 100;
    record.OverlayText = "Sample";
    record.OverlayFontName = "Verdana";
    record.OverlayFontSize = 96;
    record.OverlayFontColor = kWhite;
    record.OverlayFontStyle = kFontBold;
    record.OverlayFontCharset = kDefaultCharset;
    record.OverlayTextAlignment = kAlignRight;
    record.OverlayUseTranspColor = false;
    record.OverlayTranspColor = kWhite;
    record.OverlayToleranceLevel = 25;
    return record;
}

uint8_t OverlayEditFlags(const TOverlayRecord& before, const TOverlayRecord& after)
{
    uint8_t flags = 0;
    if (before.OverlayHPos != after.OverlayHPos || before.OverlayVPos != after.OverlayVPos)
        flags |= kOverlayMoved;
    // An empty file name never asks for a reload. Switching from text to picture with the same
    // file name does, because `before` was not a picture.
    if (after.OverlayType == kOverlayPicture && !after.OverlayImageFileName.empty() &&
        (before.OverlayType != kOverlayPicture || before.OverlayImageFileName != after.OverlayImageFileName))
        flags |= kOverlayReloadPicture;
    // Copies `before`, overwrites the fields that leave the masks alone with `after`'s, and
    // compares. Any difference left is a content change. An edit of the opacity alone adds no
    // flag, and PrepareOverlay notices it through BlendOpacity_.
    TOverlayRecord placed = before;
    placed.OverlayHPos = after.OverlayHPos;
    placed.OverlayVPos = after.OverlayVPos;
    placed.OverlayOpacity = after.OverlayOpacity;
    placed.OverlayImageFileName = after.OverlayImageFileName;
    placed.PictureDescription = after.PictureDescription;
    if (!(placed == after))
        flags |= kOverlayContentChanged;
    return flags;
}

std::vector<std::string_view> OverlayLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        // A missing break gives npos, which min turns into text.size(). Example: "A\r\nB\n" yields
        // "A" and "B"; "A\n\nB" yields "A", "" and "B"; empty text yields no lines.
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size())
            break;
        // CR LF is consumed as one break, a lone CR or LF as one. compare shortens the count near
        // the end, so a final CR reads safely.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Negative sizes become 0. State starts as kOverlayContentChanged, so the first PrepareOverlay
// lays the overlay out.
TOverlay::TOverlay(int32_t imageWidth, int32_t imageHeight)
    : Record(NewOverlayRecord()),
      Mask(std::max(imageWidth, 0), std::max(imageHeight, 0), TPixelFormat::pf1bit, TRowOrder::TopDown)
{
}

void PrepareOverlay(TOverlay& overlay, int32_t imageWidth, int32_t imageHeight, const TOverlayResolution& resolution,
                    TOverlayPictures* pictures)
{
    // Example: opacity -30 becomes 30, and 250 becomes 100.
    const int32_t opacity = std::min(std::abs(overlay.Record.OverlayOpacity), 100);
    if (overlay.BlendOpacity_ != opacity) {
        // blend(a, b) = round(a + α (b − a)) with α in single precision, for every a and b.
        const float alpha = static_cast<float>(opacity) / 100.0f;
        // Entry 256 × b + a is row b, the target value, at column a. Example: opacity 40, a 100, b
        // 200 gives 100 + 0.4 × 100 = 140. At 100 every row holds its target value.
        overlay.BlendTable_.resize(256 * 256);
        for (int b = 0; b < 256; ++b)
            for (int a = 0; a < 256; ++a)
                overlay.BlendTable_[static_cast<size_t>(256 * b + a)] =
                    static_cast<uint8_t>(RoundHalfEven(a + static_cast<long double>(alpha) * (b - a)));
        overlay.BlendOpacity_ = opacity;
    }
    imageWidth = std::max(imageWidth, 0);
    imageHeight = std::max(imageHeight, 0);
    if (overlay.Mask.Width() != imageWidth || overlay.Mask.Height() != imageHeight) {
        overlay.Mask.SetSize(imageWidth, imageHeight, TPixelFormat::pf1bit, TRowOrder::TopDown);
        // Also forces a layout when State was 0.
        overlay.State |= kOverlayMoved;  // a layout for another size is no layout for this one
    }
    // Nothing asked for, so the mask and placement stay as they are.
    if (overlay.State == 0)
        return;
    // A picture overlay with no file name keeps its current picture, or none, and is laid out with
    // it.
    if ((overlay.State & kOverlayReloadPicture) != 0 && !overlay.Record.OverlayImageFileName.empty())
        LoadOverlayPicture(overlay, pictures);
    // Any type but kOverlayPicture is laid out as text, as BlendOverlayRow treats it.
    if (overlay.Record.OverlayType == kOverlayPicture)
        LayOutPicture(overlay, imageWidth, imageHeight, (overlay.State & kOverlayContentChanged) != 0);
    else
        LayOutText(overlay, imageWidth, imageHeight, resolution);
    // Reached only without an exception, so a picture or font failure leaves flags for the next
    // call.
    overlay.State = 0;
}

bool BlendOverlayRow(const TOverlay& overlay, uint8_t* output, const uint8_t* input, int32_t y, int32_t n)
{
    const bool text = overlay.Record.OverlayType != kOverlayPicture;
    // Returns before output is touched when the type has nothing to draw, the row lies outside the
    // box, the box lies wholly left or right of the row, or nothing was prepared. The Mask.Height
    // test keeps the ScanLine read in range.
    if ((!text && (!overlay.Picture || overlay.Picture->Empty())) || overlay.Width <= 0 || y < overlay.Top ||
        y >= overlay.Top + overlay.Height || y >= overlay.Mask.Height() || overlay.Left + overlay.Width <= 0 ||
        overlay.Left >= n || !overlay.Prepared())
        return false;
    // Uncovered pixels come from `input`; in place, nothing needs copying.
    if (output != input)
        std::memcpy(output, input, static_cast<size_t>(n) * 3);
    const uint8_t* mask = overlay.Mask.ScanLine(y);
    if (text) {
        const uint32_t colour = overlay.Record.OverlayFontColor;
        // Bits 16 to 23 of 0x00BBGGRR go to byte 0, so pixels are stored blue, green, red.
        const uint8_t* toBlue = overlay.BlendRow(static_cast<uint8_t>(colour >> 16));
        const uint8_t* toGreen = overlay.BlendRow(static_cast<uint8_t>(colour >> 8));
        const uint8_t* toRed = overlay.BlendRow(static_cast<uint8_t>(colour));
        // Glyphs may reach past their advances, so the whole row is looked at, a byte at a time.
        const int32_t columns = std::min(n, overlay.Mask.Width());
        for (int32_t first = 0; first < columns; first += 8) {
            // A 0xFF byte means eight uncovered pixels, all skipped at once.
            if (mask[first >> 3] == 0xFF)
                continue;
            for (int32_t x = first; x < std::min(first + 8, columns); ++x) {
                if (MaskBit(mask, x))
                    continue;
                uint8_t* pixel = output + 3 * x;
                pixel[0] = toBlue[pixel[0]];
                pixel[1] = toGreen[pixel[1]];
                pixel[2] = toRed[pixel[2]];
            }
        }
        return true;
    }
    // The row index is valid because Top ≤ y < Top + Height and Height is the picture's height.
    const uint8_t* picture = overlay.Picture->ScanLine(y - overlay.Top);
    const int32_t last = std::min({n, overlay.Left + overlay.Width, overlay.Mask.Width()});
    for (int32_t x = std::max(overlay.Left, 0); x < last; ++x) {
        if (MaskBit(mask, x))
            continue;
        // x - Left is never negative because x starts at max(Left, 0).
        const uint8_t* source = picture + 3 * (x - overlay.Left);
        uint8_t* pixel = output + 3 * x;
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = overlay.BlendRow(source[channel])[pixel[channel]];
    }
    return true;
}

void BuildTransparencyMask(const TBitmap& picture, TBitmap& mask, uint32_t colour, int32_t tolerance)
{
    // Per channel (min(d², 8192) + 15) div 96: a channel alone can add at most 85.
    std::array<std::array<int32_t, 256>, 3> distance{};
    const uint8_t target[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour)};
    for (int channel = 0; channel < 3; ++channel)
        for (int v = 0; v < 256; ++v) {
            const int32_t difference = v - target[channel];
            distance[channel][v] = (std::min(difference * difference, 8192) + 15) / 96;
        }
    const int32_t width = picture.Width();
    mask.SetSize(width, picture.Height(), TPixelFormat::pf1bit, TRowOrder::TopDown);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        const uint8_t* pixels = picture.ScanLine(y);
        uint8_t* row = mask.ScanLine(y);
        // Zeroed first, padding bytes included, so only near pixels are marked.
        std::memset(row, 0, static_cast<size_t>(mask.BytesPerLine()));
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* pixel = pixels + 3 * x;
            if (distance[0][pixel[0]] + distance[1][pixel[1]] + distance[2][pixel[2]] < tolerance)
                SetMaskBit(row, x);
        }
        // Example: width 10 sets bits 10 to 15 of the second byte.
        for (int32_t x = width; (x & 7) != 0; ++x)
            SetMaskBit(row, x);
    }
}

}  // namespace lumbrisk
