// What the document's last compression left beside its stream and warnings.
#pragma once

#include <string>

#include "bitmap/bitmap.h"
#include "engine/block_masks.h"
#include "engine/profile.h"

namespace lumbrisk {

struct TRunResult {
    std::string Error;  // why the run left no result; empty after a good one
    // The parameters of the last encoder run begun: a target search's last attempt, from which
    // a search for a nearby target starts.
    TJPEGProfile Profile;
    // The selection mask when selective compression was on (engine/selection_mask.h), the block
    // masks when it quantized selectively; empty otherwise.
    TBitmap SelectionMask;
    TBlockMasks BlockMasks;
};

}  // namespace lumbrisk
