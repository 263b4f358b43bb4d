#include "imaging/preview_reduction.h"

#include "common/fit_rect.h"
#include "imaging/resample_area_average.h"

namespace lumbrisk {
namespace {

constexpr int32_t kFullFidelity = 256;

void ReduceInto(const TBitmapView& source, TBitmap& destination, const TRect& rect,
                const TResampleProgress& progress)
{
    destination.SetSize(rect.Width(), rect.Height());
    if (destination.Empty())
        return;
    ResampleAreaAverage(source, ViewOf(destination), kFullFidelity, progress);
}

}  // namespace

TPreviewRects PreviewRects(int32_t width, int32_t height)
{
    TPreviewRects rects;
    rects.Thumbnail = FitRect(width, height, kPreviewThumbnailBox, kPreviewThumbnailBox);
    TRect icon = FitRect(width, height, kPreviewIconBox, kPreviewIconBox);
    rects.Icon = TRect{icon.Left + 1, icon.Top + 1, icon.Right + 1, icon.Bottom + 1};
    return rects;
}

void ReducePreviews(const TBitmapView& source, TBitmap& thumbnail, TBitmap& icon, const TResampleProgress& progress)
{
    const TPreviewRects rects = PreviewRects(source.Width, source.Height);
    ReduceInto(source, thumbnail, rects.Thumbnail, progress);
    if (thumbnail.Empty()) {
        icon.SetSize(0, 0);
        return;
    }
    ReduceInto(ViewOf(thumbnail), icon, rects.Icon, progress);
}

}  // namespace lumbrisk
