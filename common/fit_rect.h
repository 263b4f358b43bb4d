// Fitting a picture into a box, for thumbnails and previews. Pure function.
#pragma once

#include <cstdint>

#include "common/geometry.h"

namespace lumbrisk {

// The rectangle, in box coordinates (the box's top left is 0,0), where a width × height
// picture is shown inside a boxWidth × boxHeight box: empty when width + height is 0 or a size
// is negative. A picture larger than the box in either direction is scaled down keeping its
// aspect so that it touches the box on the limiting side (the other side scaled by
// multiply-then-divide, rounded to nearest, halves up; at least 1 pixel); a picture that
// fits keeps its size. The result is centred, with the smaller half of the leftover (rounded
// down) before it.
TRect FitRect(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

}  // namespace lumbrisk
