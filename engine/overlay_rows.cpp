/*
 * Wraps an inner row source and blends overlays into the rows they reach. The constructor finds
 * the reached row range and sizes a buffer for it. Row fetches each inner row and, inside that
 * range, blends the overlays into the buffer row for that y.
 */
#include "engine/overlay_rows.h"

#include <algorithm>

namespace lumbrisk {

TOverlayRowSource::TOverlayRowSource(std::unique_ptr<TRowSource> rows, std::vector<const TOverlay*> overlays,
                                     int32_t width, int32_t height)
    : Rows_(std::move(rows)), Picture_(Rows_->Picture()), Overlays_(std::move(overlays)), Width_(width)
{
    // first and last start reversed, so with no overlay of positive height the range stays empty
    // and no buffer is sized. Example: an overlay with Top −10 and Height 30 in a picture 100 rows
    // high gives rows 0 to 20.
    int32_t first = height, last = 0;
    for (const TOverlay* overlay : Overlays_) {
        if (overlay->Height <= 0)
            continue;
        first = std::min(first, std::max(overlay->Top, 0));
        last = std::max(last, std::min(height, overlay->Top + overlay->Height));
    }
    if (first < last) {
        FirstRow_ = first;
        Blended_.SetSize(width, last - first, TPixelFormat::pf24bit, TRowOrder::TopDown);
    }
}

const uint8_t* TOverlayRowSource::Row(int32_t y)
{
    // When the inner source exposes a whole picture, the row is read from it directly.
    const uint8_t* row = Picture_ != nullptr ? Picture_->Row(y) : Rows_->Row(y);
    if (y < FirstRow_ || y >= FirstRow_ + Blended_.Height())
        return row;
    uint8_t* blended = Blended_.ScanLine(y - FirstRow_);
    for (const TOverlay* overlay : Overlays_)
        if (BlendOverlayRow(*overlay, blended, row, y, Width_))
            row = blended;
    return row;
}

}  // namespace lumbrisk
