// Sharpness: a 3 × 3 convolution through per-weight tables, sharpening for positive values and
// blurring for negative ones. Edge pixels replicate outward.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// Value −100..100. From 0 up the strength is trunc(value / 2) with the sharpening kernel
// (corners −0.3, edges −0.6); below 0 the strength is −value with the blurring kernel (corners
// 1/14, edges 2/14). Weights are strength × kernel / 100 in single precision and the centre
// makes them sum to 1; each weight's table holds round(256 × j × w), each output channel is the
// sum of nine entries shifted down by 8 and clamped. destination may be the source itself: a
// source row is looked up before the output row above it is written, and kept.
void ApplySharpness(const TBitmapView& source, const TBitmapView& destination, int32_t value);

}  // namespace lumbrisk
