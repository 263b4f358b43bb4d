// Channel sums of the disc window for a run of consecutive pixels, for the kinds that blend
// toward the window mean. The disc is cut into its rows; the rows at the same distance above
// and below the centre are added column by column, and rows of equal half width share one
// column sum, so each window sum is a few short runs of column sums, all in plain row loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/prefilter_window.h"

namespace lumbrisk {

class TDiscSums {
public:
    // `window` as DiscWindow gives it: symmetric, row by row, each row one unbroken run.
    explicit TDiscSums(const std::vector<TWindowMember>& window);

    // sums[3 i + c] = the sum of channel c over the window of pixel i of the run that starts at
    // `centre`, in a buffer whose row y + 1 lies `rowStep` bytes after row y. The window may
    // reach one radius past the run on every side. Sums fit 32 bits for every radius.
    void Compute(const uint8_t* centre, ptrdiff_t rowStep, int32_t count, int32_t* sums);

private:
    struct TRowGroup {
        int32_t HalfWidth = 0;
        std::vector<int32_t> Distances;  // rows above and below the centre, 0 for the centre row
    };
    // Sums of up to `pixels` pixels from `first`; columns holds one group's column sums across
    // the chunk with its margins.
    template <typename SumType>
    void SumChunk(const uint8_t* first, ptrdiff_t rowStep, int32_t pixels, SumType* columns, SumType* sums);

    std::vector<TRowGroup> Groups_;
    // Windows of up to 257 members (radius 9 and below) sum in 16 bits, twice as many lanes.
    bool Narrow_ = false;
    std::vector<uint16_t> NarrowColumns_, NarrowSums_;
    std::vector<int32_t> WideColumns_;
};

}  // namespace lumbrisk
