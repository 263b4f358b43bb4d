/*
 * Fits the two preview rectangles, reduces a picture into the thumbnail and the thumbnail into the
 * icon picture by area averaging, and paints the rotate commands' icons. RotateCommandIcons takes
 * the icon picture that ReducePreviews fills, copies it into a key-coloured 60 × 60 canvas, frames
 * it in white and returns three turns of it.
 */
#include "imaging/preview_reduction.h"

#include <algorithm>

#include "common/fit_rect.h"
#include "imaging/resample_area_average.h"
#include "imaging/rotate_bitmap.h"

namespace lumbrisk {
namespace {

// At fidelity 256 ResampleAreaAverage skips its point-sample blend and writes the plain area
// average.
constexpr int32_t kFullFidelity = 256;

void ReduceInto(const TBitmapView& source, TBitmap& destination, const TRect& rect, const TResampleProgress& progress)
{
    destination.SetSize(rect.Width(), rect.Height());
    // Skipped for an empty rectangle, since the resampler's ratios divide by the destination size.
    if (destination.Empty())
        return;
    ResampleAreaAverage(source, ViewOf(destination), kFullFidelity, progress);
}

void PutColour(TBitmap& bitmap, int32_t x, int32_t y, uint32_t colour)
{
    // Clipping lets the frame loops run one pixel past the icon box without checking each end.
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height())
        return;
    uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
    // The colour is 0x00BBGGRR, so its top byte goes to pixel[0], the blue byte of a blue, green,
    // red pixel.
    pixel[0] = static_cast<uint8_t>(colour >> 16);
    pixel[1] = static_cast<uint8_t>(colour >> 8);
    pixel[2] = static_cast<uint8_t>(colour);
}

}  // namespace

TPreviewRects PreviewRects(int32_t width, int32_t height)
{
    TPreviewRects rects;
    rects.Thumbnail = FitRect(width, height, kPreviewThumbnailBox, kPreviewThumbnailBox);
    TRect icon = FitRect(width, height, kPreviewIconBox, kPreviewIconBox);
    // The (1, 1) shift leaves a one-pixel margin for the white frame drawn around the icon
    // picture.
    rects.Icon = TRect{icon.Left + 1, icon.Top + 1, icon.Right + 1, icon.Bottom + 1};
    return rects;
}

void ReducePreviews(const TBitmapView& source, TBitmap& thumbnail, TBitmap& icon, const TResampleProgress& progress)
{
    const TPreviewRects rects = PreviewRects(source.Width, source.Height);
    ReduceInto(source, thumbnail, rects.Thumbnail, progress);
    // With no thumbnail there is nothing to reduce, so the icon is sized to nothing as well.
    if (thumbnail.Empty()) {
        icon.SetSize(0, 0);
        return;
    }
    // Reducing from the thumbnail rather than the source keeps the second pass to at most 153 ×
    // 153 input pixels.
    ReduceInto(ViewOf(thumbnail), icon, rects.Icon, progress);
}

std::array<TBitmap, 3> RotateCommandIcons(const TBitmap& iconPicture, const TPreviewRects& rects)
{
    constexpr uint32_t kWhite = 0xFFFFFF;
    TBitmap icon(kRotateIconSize, kRotateIconSize);
    for (int32_t y = 0; y < kRotateIconSize; ++y)
        for (int32_t x = 0; x < kRotateIconSize; ++x)
            PutColour(icon, x, y, kRotateIconKeyColour);
    const TRect& place = rects.Icon;  // the icon box moved by (1, 1) inside the frame
    // The minimums keep a picture larger than its rectangle from being read or drawn past it.
    for (int32_t y = 0; y < std::min(iconPicture.Height(), place.Height()); ++y)
        for (int32_t x = 0; x < std::min(iconPicture.Width(), place.Width()); ++x) {
            const uint8_t* pixel = iconPicture.ScanLine(y) + 3 * x;
            PutColour(icon, place.Left + x, place.Top + y,
                      static_cast<uint32_t>(pixel[0]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[2]);
        }
    // Right and Bottom are exclusive, so the lines at Left − 1, Right, Top − 1 and Bottom lie just
    // outside the picture on all four sides.
    for (int32_t x = place.Left - 1; x <= place.Right; ++x) {
        PutColour(icon, x, place.Top - 1, kWhite);
        PutColour(icon, x, place.Bottom, kWhite);
    }
    for (int32_t y = place.Top - 1; y <= place.Bottom; ++y) {
        PutColour(icon, place.Left - 1, y, kWhite);
        PutColour(icon, place.Right, y, kWhite);
    }
    const TBitmapView view = ViewOf(icon);
    return {RotateBitmap(view, rcCounterClockwise), RotateBitmap(view, rcClockwise), RotateBitmap(view, rcHalfTurn)};
}

}  // namespace lumbrisk
