// Level histograms of a picture (table luma, red, green, blue) and their smoothing and ranks,
// as the information dialog draws them.
#pragma once

#include <array>
#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// 256 bins of pixel counts, the pixel count and three levels that SmoothAndRank sets.
struct TLevelHistogram {
    std::array<uint32_t, 256> Bins{};
    uint32_t Total = 0;
    int32_t Median = 0;
    int32_t High = 0;
    int32_t Low = 0;
};

struct THistogramSet {
    TLevelHistogram Luma, Red, Green, Blue;
};

// Counts every pixel of a 24-bit view (either row order); luma is the table luma. Total is
// width × height in all four (pictures stay below 2^28 pixels, so counts fit 32 bits).
THistogramSet ComputeHistograms(const TBitmapView& source);

// With window ≥ 2, replaces bin i (i = 0 .. 256 − window, in increasing order, in place) by the
// rounded average of bins i .. i + window − 1, and with window ≥ 3 each later bin i by the
// rounded average of bins i .. 255 (halves to even). Then sets Median (the lowest level where
// the running count from 0 reaches Total / 2, integer halving), and with
// m = round(percent / 100 × Total): Low, the lowest level where the running count from 0
// reaches m, and High, the highest level where the count from 255 downward reaches m. A level
// the smoothed counts never reach is 255 for Median and Low and 0 for High. The window is
// taken within 0..256 and the percent within 0..100.
void SmoothAndRank(TLevelHistogram& histogram, int32_t percent, int32_t window);

}  // namespace lumbrisk
