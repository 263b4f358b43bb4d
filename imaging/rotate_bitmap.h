// Quarter and half turns (and the left–right mirror) of a 24-bit picture, pixel by pixel.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// Rotation codes as a Rotate modification carries them, plus the mirror no command uses.
enum TRotationCode : int32_t { rcClockwise = 1, rcCounterClockwise = 2, rcHalfTurn = 3, rcMirror = 4 };

// The picture turned by the code (1..4; others throw std::invalid_argument) into a new 24-bit
// bitmap with the given row order. The source view may have either row order; it must be
// 24-bit (std::invalid_argument otherwise).
TBitmap RotateBitmap(const TBitmapView& source, int32_t code, TRowOrder order = TRowOrder::BottomUp);

}  // namespace lumbrisk
