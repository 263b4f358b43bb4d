/*
 * Picks the preview decode scale by testing shrink factors 0.6, 0.3 and 0.15 against the box in
 * turn.
 */
#include "codec/jpeg_preview_scale.h"

#include <algorithm>

namespace lumbrisk {

int PreviewScaleDenominator(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight)
{
    if (width <= 0 || height <= 0)
        return 8;
    // Example: 4000×3000 in an 800×600 box: weights are 1 and 0.75. At 0.15 the sizes are 600 and
    // 337.5, which gives 4.
    const long double ratio = static_cast<long double>(width) / height;
    const long double widthWeight = std::min(ratio, 1.0L);
    const long double heightWeight = std::min(1 / ratio, 1.0L);
    auto fits = [&](long double factor) {
        return width * factor * widthWeight < boxWidth && height * factor * heightWeight < boxHeight;
    };
    return fits(0.6L) ? 1 : fits(0.3L) ? 2 : fits(0.15L) ? 4 : 8;
}

}  // namespace lumbrisk
