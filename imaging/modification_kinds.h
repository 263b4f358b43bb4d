// The table of modification kinds: each kind's name and the pixel operation that carries it
// out on the working bitmap. Kinds done elsewhere (resize, crop, red-eye work, quick resize)
// have no pixel operation here.
#pragma once

#include <cstdint>
#include <string_view>

#include "bitmap/bitmap.h"
#include "imaging/modifier_entry.h"

namespace lumbrisk {

// Reads the source view and replaces the working bitmap's contents; the two may be the same
// bitmap.
using TPixelModification = void (*)(const TModifierEntry& entry, const TBitmapView& source, TBitmap& working);

struct TModificationKind {
    std::string_view Name;
    bool PixelOperation = false;         // carried out by applying the item
    TPixelModification Apply = nullptr;  // nullptr while that operation is not yet built in
};

// The kind's entry; nullptr for an unknown kind.
const TModificationKind* ModificationKindOf(uint8_t kind);

}  // namespace lumbrisk
