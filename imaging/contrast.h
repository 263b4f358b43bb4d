// Contrast through the table-luma histogram of the source: stronger contrast equalizes the
// luma with randomized targets and blends the result with the source; weaker contrast pulls
// every pixel's luma toward the median. Each pixel keeps its hue: all three channels take the
// gain of the pixel's luma.
#pragma once

#include <array>
#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

using THistogram = std::array<int64_t, 256>;
using TGainRows = std::array<int, 256>;  // gain table row per luma level

THistogram LumaHistogram(const TBitmapView& source);

// Stronger contrast: level L's target is round(256 × (C(L) + r × p(L))) clamped to 0..255, with
// p(L) its share of the pixels, C(L) the share below it and r uniform in [0, 1) drawn once per
// level 0..255 in order (level 0's draw unused); its gain is target / L, level 0 takes level
// 1's. The generator is seeded with a fixed value, so a picture gives the same result on every
// run and in every batch.
TGainRows EqualizingGains(const THistogram& histogram);

// Weaker contrast by trunc(value / 2) percent (value < 0): with M the median level, levels below
// M gain 1 + k × (M/L − 1), levels above 1 − k × (1 − M/L), at most 10, k = |trunc(value / 2)| / 100.
TGainRows MedianGains(const THistogram& histogram, int32_t value);

// Value −100..100; 0 keeps the picture. Stronger contrast blends the equalized picture E into
// the source as round(s + value/100 × (e − s)). destination may be the source itself.
void ApplyContrast(const TBitmapView& source, const TBitmapView& destination, int32_t value);

}  // namespace lumbrisk
