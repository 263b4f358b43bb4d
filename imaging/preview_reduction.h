// The small previews the picture-preview thread makes of an open picture: a thumbnail fitted
// into 153 × 153 pixels and, reduced from it, the icon picture fitted into 58 × 58 that the
// rotate commands' icons are built from, and those icons.
#pragma once

#include <array>
#include <cstdint>

#include "common/geometry.h"
#include "bitmap/bitmap.h"
#include "imaging/resample_progress.h"

namespace lumbrisk {

inline constexpr int32_t kPreviewThumbnailBox = 153;
inline constexpr int32_t kPreviewIconBox = 58;

// Where the two previews of a width × height picture sit: the thumbnail inside its 153 box,
// the icon picture inside its 58 box moved by (1, 1), inside the 60 × 60 icon with its frame.
struct TPreviewRects {
    TRect Thumbnail;
    TRect Icon;
};
TPreviewRects PreviewRects(int32_t width, int32_t height);

// Sizes `thumbnail` and `icon` to the rectangles of PreviewRects and fills them: the source
// (24-bit view, either row order) reduced by the area average at full fidelity into the
// thumbnail, and the thumbnail reduced the same way into the icon. A set progress.Cancel stops
// the work at its next progress report with ECancelled.
void ReducePreviews(const TBitmapView& source, TBitmap& thumbnail, TBitmap& icon,
                    const TResampleProgress& progress = {});

// The rotate commands' icons: 60 × 60, filled with the key colour that the icon list treats
// as transparent, the icon picture drawn at rects.Icon with a white one-pixel frame just around
// it, then turned counter-clockwise, clockwise and by a half turn (in that order).
inline constexpr int32_t kRotateIconSize = 60;
inline constexpr uint32_t kRotateIconKeyColour = 16696829;  // 0x00BBGGRR: red FD, green C5, blue FE
std::array<TBitmap, 3> RotateCommandIcons(const TBitmap& iconPicture, const TPreviewRects& rects);

}  // namespace lumbrisk
