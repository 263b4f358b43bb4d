// The separable two-pass resampling filter: a horizontal pass into a work bitmap of the
// destination width and source height, then a vertical pass into the destination.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/bitmap.h"
#include "imaging/resample_filters.h"
#include "imaging/resample_progress.h"

namespace lumbrisk {

struct TContributor {
    int32_t Source;  // source column or row, reflected into range
    float Weight;    // never 0
};

// The contributors of each destination column (or row), in ascending source index before
// reflection. The scale maps the end pixels onto each other: (destination − 1) / (source − 1),
// or the destination size for a one-pixel source. A destination of one pixel from a larger
// source is centred on the source's middle with the kernel stretched over the whole source.
// Edges reflect without repeating the edge pixel on the left (−1 → 1) and repeating it on the
// right (size → size − 1); indices still outside after reflection (tiny sources) take the
// nearest edge. step is called after each list.
std::vector<std::vector<TContributor>> ResampleContributors(int32_t sourceSize, int32_t destinationSize,
                                                            const TResampleFilter& filter,
                                                            const std::function<void()>& step = {});

// Fills destination (24-bit, its size already set) from source (24-bit). Sums are single
// precision; channels are clamped to 0..255 and rounded half to even. The rows of each pass are
// shared between helper threads in bands (the result does not depend on them). Progress is
// reported on the calling thread at most every 120 ms until 0.99, and 1 at the end.
void ResampleFiltered(const TBitmapView& source, const TBitmapView& destination, const TResampleFilter& filter,
                      const TResampleProgress& progress);

}  // namespace lumbrisk
