/*
 * Rasterizes selection units into a 1-bit mask. ToPixels turns unit coordinates, given in
 * millionths, into whole pixels. Each shape is then scanned row by row, and its covered runs go to
 * a TMaskPainter, which clips them to the picture and clears their bits. DrawSelections whitens
 * the whole mask first, so only the union of the drawn units ends up selected. BuildSelectionMask
 * sizes the mask and sets its palette before calling it.
 */
#include "engine/selection_mask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/rounding.h"
#include "imaging/mask_bits.h"

namespace lumbrisk {

namespace {

// Far beyond any picture, yet small enough that sums and products of two stay exact.
constexpr int64_t kCoordinateLimit = int64_t{1} << 30;

int32_t ToPixels(int32_t millionths, int32_t size)
{
    const int64_t pixels = RoundHalfEven(static_cast<long double>(millionths) * size * 0.000001L);
    return static_cast<int32_t>(ClampValue(pixels, -kCoordinateLimit, kCoordinateLimit));
}

TPoint ToPixels(TPoint point, int32_t width, int32_t height)
{
    return {ToPixels(point.X, width), ToPixels(point.Y, height)};
}

// Paints pixels [left, right) of row y black, clipped to the picture.
class TMaskPainter {
public:
    TMaskPainter(TBitmap& mask, int32_t width, int32_t height) : Mask_(mask), Width_(width), Height_(height) {}

    int32_t Height() const { return Height_; }

    // Rows outside the picture are dropped and x is clipped to [0, Width_) before ClearMaskBits
    // clears the span's bits, which is how a pixel turns black and selected.
    void Span(int32_t y, int64_t left, int64_t right) const
    {
        if (y < 0 || y >= Height_)
            return;
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, Width_);
        ClearMaskBits(Mask_.ScanLine(y), left, right);
    }

private:
    TBitmap& Mask_;
    int32_t Width_;
    int32_t Height_;
};

// Corners may come in any order. Rows [min y, max y) are clipped to the picture here, and each
// row's x range is left for Span to clip; equal x or equal y values give an empty rectangle.
void DrawRectangle(const TMaskPainter& painter, TPoint a, TPoint b)
{
    const int32_t top = std::max(std::min(a.Y, b.Y), 0);
    const int32_t bottom = std::min(std::max(a.Y, b.Y), painter.Height());
    for (int32_t y = top; y < bottom; ++y)
        painter.Span(y, std::min(a.X, b.X), std::max(a.X, b.X));
}

void DrawEllipse(const TMaskPainter& painter, TPoint a, TPoint b)
{
    // Doubled coordinates keep the centre and the pixel centres whole: pixel x has its centre
    // at 2x + 1, the ellipse its centre at left + right and its half-axes right − left.
    const int64_t left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const int64_t top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    // A box with zero width or height draws nothing, which also keeps bottom − top nonzero for the
    // division below.
    if (right <= left || bottom <= top)
        return;
    const int32_t first = static_cast<int32_t>(std::max<int64_t>(top, 0));
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(bottom, painter.Height()));
    for (int32_t y = first; y < last; ++y) {
        // dy is the pixel centre's vertical offset from the ellipse centre, scaled so the box's
        // top and bottom edges fall at −1 and 1; rows whose centre lies beyond them are skipped.
        const long double dy = static_cast<long double>(2 * int64_t{y} + 1 - (top + bottom)) / (bottom - top);
        if (dy * dy > 1)
            continue;
        const long double half = (right - left) * std::sqrt(1 - dy * dy);
        // Pixel x is inside when |2x + 1 − (left + right)| ≤ half, that is (centre − half)/2 ≤ x ≤
        // (centre + half)/2. For a box 0..4 by 0..2, row 0 has dy = −0.5, half ≈ 3.46 and centre
        // 3, giving from = ceil(−0.23) = 0 and to = floor(3.23) + 1 = 4, so all four pixels.
        const long double centre = static_cast<long double>(left + right - 1);
        const auto from = static_cast<int64_t>(std::ceil((centre - half) / 2));
        const auto to = static_cast<int64_t>(std::floor((centre + half) / 2)) + 1;
        painter.Span(y, from, to);
    }
}

void DrawPolygon(const TMaskPainter& painter, const std::vector<TPoint>& points)
{
    if (points.size() < 3)
        return;
    int64_t top = points.front().Y, bottom = top;
    for (const TPoint& point : points) {
        top = std::min<int64_t>(top, point.Y);
        bottom = std::max<int64_t>(bottom, point.Y);
    }
    const int32_t first = static_cast<int32_t>(std::max<int64_t>(top, 0));
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(bottom, painter.Height()));
    std::vector<long double> crossings;
    for (int32_t y = first; y < last; ++y) {
        // Vertices are whole, the sampling line runs through pixel centres: no vertex lies on it.
        const long double centre = y + 0.5L;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const TPoint& a = points[i];
            const TPoint& b = points[(i + 1) % points.size()];
            // An edge counts only when exactly one of its ends has Y ≤ centre, so horizontal edges
            // never count and rise is never zero in the division below.
            if ((a.Y <= centre) == (b.Y <= centre))
                continue;
            const long double run = static_cast<long double>(b.X) - a.X;
            const long double rise = static_cast<long double>(b.Y) - a.Y;
            crossings.push_back(a.X + (centre - a.Y) * run / rise);
        }
        // Sorted crossings pair up in order as entering and leaving, which gives the even-odd
        // rule. For crossings 1.2 and 3.5 the span runs from ceil(0.7) = 1 to ceil(3.0) = 3,
        // covering pixels 1 and 2; pixel 3 is left out because its centre, 3.5, is not below 3.5.
        std::sort(crossings.begin(), crossings.end());
        // Pixels whose centre x + 0.5 lies in [from, to) of each inside stretch.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            painter.Span(y, static_cast<int64_t>(std::ceil(crossings[k] - 0.5L)),
                         static_cast<int64_t>(std::ceil(crossings[k + 1] - 0.5L)));
    }
}

}  // namespace

void DrawSelections(TBitmap& mask, const std::vector<TSelectionUnit>& units, int32_t width, int32_t height)
{
    // Every byte, padding included, becomes all 1 bits (white, unselected) before any unit is
    // drawn, so earlier contents never survive.
    if (!mask.Empty())
        std::memset(mask.Memory(), 0xFF, static_cast<size_t>(mask.BytesPerLine()) * mask.Height());
    // The painter gets the picture size wherever it is smaller than the mask, so the padding
    // columns and rows beyond width × height stay white.
    const TMaskPainter painter(mask, std::min(width, mask.Width()), std::min(height, mask.Height()));
    for (const TSelectionUnit& unit : units) {
        if (!unit.Finished)
            continue;
        const TPoint begin = ToPixels(unit.Begin, width, height);
        const TPoint end = ToPixels(unit.End, width, height);
        if (unit.Kind == skRectangle) {
            DrawRectangle(painter, begin, end);
        } else if (unit.Kind == skEllipse) {
            DrawEllipse(painter, begin, end);
        } else if (unit.Kind == skPolygon) {
            std::vector<TPoint> points;
            points.reserve(unit.Points.size());
            for (const TPoint& point : unit.Points)
                points.push_back(ToPixels(point, width, height));
            DrawPolygon(painter, points);
        }
    }
}

TBitmap BuildSelectionMask(const std::vector<TSelectionUnit>& units, int32_t width, int32_t height)
{
    // Computed in 64 bits: 1001 becomes 1008, while 1000 and 0 stay as they are.
    const auto roundUp = [](int32_t size) { return static_cast<int32_t>((int64_t{size} + 7) / 8 * 8); };
    TBitmap mask(roundUp(width), roundUp(height), TPixelFormat::pf1bit);
    mask.Palette()[0] = 0x000000;
    mask.Palette()[1] = 0xFFFFFF;
    mask.SetPaletteSize(2);
    DrawSelections(mask, units, width, height);
    return mask;
}

bool MaskPixelSelected(const TBitmap& mask, int32_t x, int32_t y)
{
    // A clear bit means selected, hence the negation.
    return !MaskBit(mask.ScanLine(y), x);
}

}  // namespace lumbrisk
