// Resampling a picture into a destination of a set size by one of the four methods of a
// profile: the table below maps the method number to its name and its routine.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "bitmap/bitmap.h"
#include "imaging/resample_progress.h"

namespace lumbrisk {

// A resampling that cannot start: a source or destination without pixels, an unknown method.
class EResample : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TResampleMethod : int32_t { rmBSpline = 0, rmBell = 1, rmMitchell = 2, rmBicubicHQVF = 3 };

using TResampleRoutine = void (*)(const TBitmapView& source, const TBitmapView& destination, int32_t fidelityLevel,
                                  const TResampleProgress& progress);

struct TResampleMethodEntry {
    std::string_view Name;
    TResampleRoutine Run;
};

// Index = method number. The filters ignore the fidelity level; "Bicubic HQ VF" averages the
// covered area for reductions and uses the Mitchell filter for any enlargement.
const std::array<TResampleMethodEntry, 4>& ResampleMethods();

// Fills destination (24-bit, size already set; its row order is kept) from source (8- or
// 24-bit, either row order). Throws EResample for an empty source ("Source bitmap is not
// created") or destination ("Result bitmap is not created") or an unknown method, and
// ECancelled when progress.Cancel is set; the destination's contents are undefined then.
void ResampleBitmap(const TBitmap& source, TBitmap& destination, int32_t method, int32_t fidelityLevel,
                    const TResampleProgress& progress = {});

}  // namespace lumbrisk
