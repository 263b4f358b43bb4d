// Rows of pixels handed to the encoder: 24-bit blue, green, red, requested top to bottom, each
// row exactly once, one call at a time. The pointer stays valid until the next call.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual const uint8_t* Row(int32_t y) = 0;
    // The whole picture when its rows are stored in one bitmap: then the encoder reads bands
    // of rows on several threads at once instead of calling Row. Null for rows made one by one.
    virtual const TBitmapView* Picture() const { return nullptr; }
    // True when Row may be called on several threads at once, each call for a row of its own,
    // and every row returned stays valid until the run ends: then bands run in parallel too.
    virtual bool RowsFromAnyThread() const { return false; }
};

// Rows straight out of a 24-bit bitmap view, bottom-up or top-down alike.
class TBitmapRowSource : public TRowSource {
public:
    explicit TBitmapRowSource(const TBitmapView& view) : View_(view) {}
    const uint8_t* Row(int32_t y) override { return View_.Row(y); }
    const TBitmapView* Picture() const override { return &View_; }

private:
    TBitmapView View_;
};

}  // namespace lumbrisk
