// Rows of pixels handed to the encoder: 24-bit blue, green, red, requested top to bottom, each
// row exactly once. The pointer stays valid until the next call.
#pragma once

#include <cstdint>

#include "imaging/bitmap.h"

namespace lumbrisk {

class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual const uint8_t* Row(int32_t y) = 0;
};

// Rows straight out of a 24-bit bitmap view, bottom-up or top-down alike.
class TBitmapRowSource : public TRowSource {
public:
    explicit TBitmapRowSource(const TBitmapView& view) : View_(view) {}
    const uint8_t* Row(int32_t y) override { return View_.Row(y); }

private:
    TBitmapView View_;
};

}  // namespace lumbrisk
