/*
 * Keeps the placed spots and updates the after picture as spots are pressed or resized, restoring
 * a replaced spot's old square from the source before correcting its new one, with the changed
 * spot always moved to the end of the list.
 */
#include "imaging/red_eye_spots.h"

#include <utility>

namespace lumbrisk {

bool TRedEyeSpots::Press(const TBitmapView& source, const TBitmapView& after, int32_t x, int32_t y, int32_t radius)
{
    if (x < 0 || y < 0 || x >= source.Width || y >= source.Height)
        return false;
    const int64_t reach = 2 * static_cast<int64_t>(radius);
    size_t chosen = Spots_.size();
    // Scanning from the end makes the most recently placed nearby spot win; with r = 5 a spot up
    // to 10 pixels away is reused.
    for (size_t index = Spots_.size(); index-- > 0;) {
        const int64_t dx = Spots_[index].X - x;
        const int64_t dy = Spots_[index].Y - y;
        if (dx * dx + dy * dy <= reach * reach) {
            chosen = index;
            break;
        }
    }
    const TRedEyeSpot spot{x, y, radius};
    if (chosen == Spots_.size()) {
        Spots_.push_back(spot);
    } else {
        RestoreRedEyeSquare(source, after, Spots_[chosen]);
        Spots_[chosen] = spot;
        // Moving the changed spot to the end lets the slider act on it; the former last spot takes
        // its old place.
        std::swap(Spots_[chosen], Spots_.back());
    }
    CorrectRedEyeSpot(source, after, Spots_.back());
    return true;
}

bool TRedEyeSpots::ChangeRadius(const TBitmapView& source, const TBitmapView& after, int32_t radius,
                                const TRect& visibleRect)
{
    if (Spots_.empty())
        return false;
    TRedEyeSpot& last = Spots_.back();
    if (last.X < visibleRect.Left || last.X >= visibleRect.Right || last.Y < visibleRect.Top ||
        last.Y >= visibleRect.Bottom)
        return false;
    RestoreRedEyeSquare(source, after, last);
    last.Radius = radius;
    CorrectRedEyeSpot(source, after, last);
    return true;
}

}  // namespace lumbrisk
