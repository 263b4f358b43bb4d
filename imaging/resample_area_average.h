// "Bicubic HQ VF": the exact-coverage area average of a reduction, blended with a point sample
// by the fidelity level.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/bitmap.h"
#include "imaging/resample_progress.h"

namespace lumbrisk {

// How the destination columns (or rows) cover the source: each takes Count consecutive source
// indices from its start, with single-precision weights that sum to 1. Without the Boundary
// flag its last source index is only partly covered and is also the next one's first.
struct TCoverage {
    std::vector<float> Weights;  // all lists, one after the other
    std::vector<int32_t> First;  // per destination index: its first weight in Weights
    std::vector<int32_t> Count;
    std::vector<uint8_t> Boundary;
    std::vector<int32_t> SourceStart;  // per destination index: its first source index
};

// Coverage of a reduction from sourceSize to destinationSize (destinationSize ≤ sourceSize),
// ratios in double precision.
TCoverage AreaCoverage(int32_t sourceSize, int32_t destinationSize);

// Fills destination (24-bit, no larger than source in either dimension) from source (24-bit).
// Level 256 gives the area average A, level 0 the point sample P, levels between
// P − floor((L × (P − A) + 128) / 256) per channel. Rows are shared between helper threads in
// bands (the result does not depend on them); progress, the fraction of rows done, is reported
// on the calling thread as bands finish, at most every 100 ms until complete.
void ResampleAreaAverage(const TBitmapView& source, const TBitmapView& destination, int32_t fidelityLevel,
                         const TResampleProgress& progress);

}  // namespace lumbrisk
