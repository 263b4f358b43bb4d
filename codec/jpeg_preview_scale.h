// The decode scale at which a JPEG picture is shown in a preview box.
#pragma once

#include <cstdint>

namespace lumbrisk {

// The scale denominator (1, 2, 4 or 8) at which a picture of width × height pixels is decoded
// for a box of boxWidth × boxHeight pixels: 1 when the picture at 0.6 of its size lies strictly
// inside the box, 2 when it does at 0.3, 4 at 0.15, 8 otherwise and for an empty picture. The
// shorter side is shrunk once more by the aspect ratio before the test.
int PreviewScaleDenominator(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

}  // namespace lumbrisk
