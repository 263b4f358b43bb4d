// What runs next on a document's picture, decided from its modification list and compression
// mode alone: the one rule that the image window and the batch both follow. Each caller carries
// out the step (or decides not to) and asks again, until the rule says to compress.
#pragma once

#include <cstdint>

#include "engine/profile.h"
#include "imaging/modify_image.h"

namespace lumbrisk {

enum class TStepKind {
    HandStep,     // an unapplied crop or red-eye item: it needs the user's hand, so it comes first
    Resize,       // the resize item
    QuickResize,  // the quick-resize item
    Skip,         // an item with nothing to carry out in this mode: it is only marked applied
    Modify,       // any other item, carried out on the working picture
    Compress,     // every item is applied
};

struct TNextStep {
    TStepKind Kind = TStepKind::Compress;
    int32_t Index = 0;  // the item of the list (1 = newest) for the item steps, 0 for Compress
    friend bool operator==(const TNextStep&, const TNextStep&) = default;
};

// Unapplied crop and red-eye items come first, oldest first; then the oldest unapplied item
// (resizes in the Lossless mode have nothing to do and are skipped); then compression. The
// pending item 0 is not part of the run.
TNextStep NextStep(const TModifyImage& modifiers, TCompressionMode mode);

}  // namespace lumbrisk
