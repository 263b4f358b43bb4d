#include "imaging/modification_kinds.h"

#include <array>

#include "imaging/rotate_bitmap.h"

namespace lumbrisk {

namespace {

void RotateWorking(const TModifierEntry& entry, const TBitmapView& source, TBitmap& working)
{
    if (entry.Value1 < rcClockwise || entry.Value1 > rcHalfTurn)
        return;  // no turn
    // The turned picture is complete before it replaces the working one, so the source may be
    // the working bitmap itself.
    working = RotateBitmap(source, entry.Value1, working.Empty() ? TRowOrder::BottomUp : working.RowOrder());
}

constexpr std::array<TModificationKind, 11> kKinds = {{
    {"Resize", false, nullptr},
    {"Brightness", true, nullptr},
    {"Color Levels", true, nullptr},
    {"Saturation", true, nullptr},
    {"Temperature", true, nullptr},
    {"Sharpness", true, nullptr},
    {"Contrast", true, nullptr},
    {"Rotate", true, RotateWorking},
    {"Crop", false, nullptr},
    {"Red Eyes", false, nullptr},
    {"Quick Resize", false, nullptr},
}};

}  // namespace

const TModificationKind* ModificationKindOf(uint8_t kind)
{
    return kind < kKinds.size() ? &kKinds[kind] : nullptr;
}

}  // namespace lumbrisk
