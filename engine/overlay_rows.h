// The rows an encoding run hands to the encoder when the document has watermark overlays: each
// row of the inner source (the picture's own rows, or prefiltered bands) with the overlays
// blended into it in list order, so a later overlay lies on top of an earlier one. Rows that no
// overlay reaches are passed on as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/jpeg_row_source.h"
#include "bitmap/bitmap.h"
#include "imaging/overlay.h"

namespace lumbrisk {

class TOverlayRowSource : public TRowSource {
public:
    // The overlays must be prepared for width × height and outlive the source.
    TOverlayRowSource(std::unique_ptr<TRowSource> rows, std::vector<const TOverlay*> overlays, int32_t width,
                      int32_t height);
    const uint8_t* Row(int32_t y) override;
    // Over a whole picture every row is blended into a place of its own, so any thread may ask.
    bool RowsFromAnyThread() const override { return Picture_ != nullptr; }

private:
    std::unique_ptr<TRowSource> Rows_;
    const TBitmapView* Picture_;
    std::vector<const TOverlay*> Overlays_;
    int32_t Width_;
    // The rows some overlay may reach, [FirstRow_, FirstRow_ + Blended_.Height()), one buffer row each.
    int32_t FirstRow_ = 0;
    TBitmap Blended_;
};

}  // namespace lumbrisk
