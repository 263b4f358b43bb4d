// The red-eye spots a user has placed since the last acceptance, in the order that matters:
// the last spot is the one the size slider acts on. Each change corrects the working ("after")
// picture from the untouched source picture; both views have the same size, either row order.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry.h"
#include "bitmap/bitmap.h"
#include "imaging/red_eye.h"

namespace lumbrisk {

class TRedEyeSpots {
public:
    // A press at (x, y) in picture pixels with radius r. Outside the picture nothing happens
    // (false). Otherwise the last listed spot whose centre lies within 2r of the press (squared
    // distance ≤ (2r)²) is reused: its square is restored from the source first and it takes the
    // new centre and radius; with none near, a new spot is appended. The spot concerned then
    // exchanges places with the last one and is corrected.
    bool Press(const TBitmapView& source, const TBitmapView& after, int32_t x, int32_t y, int32_t radius);

    // A new radius from the slider: when the last spot's centre lies inside `visibleRect` (the
    // magnifier's area in picture pixels, exclusive right and bottom), its square is restored,
    // it takes the radius and is corrected again. False when no spot changed.
    bool ChangeRadius(const TBitmapView& source, const TBitmapView& after, int32_t radius, const TRect& visibleRect);

    // Acceptance: the caller takes the after picture as its new source; the list starts afresh.
    void Clear() { Spots_.clear(); }

    const std::vector<TRedEyeSpot>& Spots() const { return Spots_; }

private:
    std::vector<TRedEyeSpot> Spots_;
};

}  // namespace lumbrisk
