#include "common/fit_rect.h"

namespace lumbrisk {
namespace {

// value × numerator / denominator rounded to nearest, halves up, on non-negative integers: the
// multiply-then-divide rule by which previews are sized (76.5 rows give 77).
int64_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator)
{
    const int64_t product = value * numerator;
    int64_t quotient = product / denominator;
    const int64_t twiceRemainder = 2 * (product % denominator);
    if (twiceRemainder >= denominator)
        ++quotient;
    return quotient;
}

}  // namespace

TRect FitRect(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    if (width < 0 || height < 0 || boxWidth < 0 || boxHeight < 0 || width + height == 0)
        return {};
    int64_t shownWidth = width;
    int64_t shownHeight = height;
    if (width > boxWidth || height > boxHeight) {
        // The side whose ratio to the box is larger limits the picture, so the other side
        // stays inside the box too, whatever the box's own shape.
        if (static_cast<int64_t>(width) * boxHeight > static_cast<int64_t>(height) * boxWidth) {
            shownWidth = boxWidth;
            shownHeight = width == 0 ? 0 : ScaleRounded(height, boxWidth, width);
        } else {
            shownHeight = boxHeight;
            shownWidth = height == 0 ? 0 : ScaleRounded(width, boxHeight, height);
        }
        if (shownWidth == 0 && width > 0 && boxWidth > 0)
            shownWidth = 1;
        if (shownHeight == 0 && height > 0 && boxHeight > 0)
            shownHeight = 1;
    }
    const int64_t left = (boxWidth - shownWidth) / 2;
    const int64_t top = (boxHeight - shownHeight) / 2;
    return TRect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + shownWidth),
                 static_cast<int32_t>(top + shownHeight)};
}

}  // namespace lumbrisk
