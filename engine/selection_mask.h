// The selection mask of selective compression: a 1-bit bitmap of the picture, one bit per
// pixel, with bit 0 (palette entry 0, black) for a selected pixel and bit 1 (white) for the
// rest. Width and height are the picture's, each rounded up to a multiple of 8, so the mask
// covers every pixel of each 8 × 8 block; the extra columns and rows are never selected.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/selection_units.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

// Draws the finished units into a mask made by BuildSelectionMask, for a picture of
// width × height pixels: the whole mask white first, then each unit black in list order.
// Unit coordinates (millionths of the picture) become pixels by x × width × 10⁻⁶ and
// y × height × 10⁻⁶, rounded half to even. A rectangle covers [left, right) × [top, bottom);
// an ellipse covers the pixels whose centres lie inside the ellipse inscribed in that
// rectangle; a polygon (closed through all its points) covers the pixels whose centres lie
// inside it by the even-odd rule. Unfinished units and unknown kinds draw nothing; whatever
// lies outside the mask is cut off.
void DrawSelections(TBitmap& mask, const std::vector<TSelectionUnit>& units, int32_t width, int32_t height);

// Makes the mask for a width × height picture (sizes ≥ 0) and draws the units into it with
// DrawSelections.
TBitmap BuildSelectionMask(const std::vector<TSelectionUnit>& units, int32_t width, int32_t height);

// Whether the pixel at column x, row y of the mask is selected (black).
bool MaskPixelSelected(const TBitmap& mask, int32_t x, int32_t y);

}  // namespace lumbrisk
