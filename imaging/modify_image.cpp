/*
 * These methods keep the document's modification list with the pending item fixed at index 0. Each
 * search, flag check and bulk update starts at index 1, so the pending item never takes part.
 * AddModification enforces a single Resize item and merges each new rotation into the existing
 * Rotate item.
 */
#include "imaging/modify_image.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace lumbrisk {

int32_t ComposeRotation(int32_t existing, int32_t added)
{
    // The row is the existing code and the column is the added one. For example, 1 then 1 gives 3,
    // and 1 then 2 gives 0, which cancels.
    static constexpr std::array<std::array<int32_t, 4>, 4> kComposition = {
        {{0, 1, 2, 3}, {0, 3, 0, 2}, {0, 0, 3, 1}, {0, 2, 1, 0}}};
    // Codes outside 0..3 leave the existing rotation unchanged.
    if (existing < 0 || existing > 3 || added < 0 || added > 3)
        return existing;
    return kComposition[existing][added];
}

int32_t TModifyImage::AddModification(uint8_t kind, int32_t value1, int32_t value2, int32_t value3, bool applied,
                                      bool onlyIfAbsent)
{
    const int32_t existing = FindModification(kind);
    // With onlyIfAbsent, an existing item is returned untouched.
    if (onlyIfAbsent && existing > 0)
        return existing;
    // A new Resize replaces the old one and is inserted as the newest item.
    if (kind == mtResize && existing > 0)
        RemoveModification(existing);
    // A rotation merges into the existing item where it stands and keeps that item's Applied flag;
    // value2, value3 and applied are ignored.
    if (kind == mtRotate && existing > 0) {
        const int32_t composed = ComposeRotation(Items_[existing].Value1, value1);
        if (composed == 0) {
            RemoveModification(existing);
            return 0;
        }
        Items_[existing].Value1 = composed;
        return existing;
    }
    TModifierEntry entry;
    entry.ModifyType = kind;
    entry.Value1 = value1;
    entry.Value2 = value2;
    entry.Value3 = value3;
    entry.Applied = applied;
    // Inserting at 1 makes this the newest item and shifts the older ones up by one.
    Items_.insert(Items_.begin() + 1, entry);
    Items_[0].Applied = true;
    return 1;
}

void TModifyImage::AcceptPending()
{
    // The pending item is copied in as the newest accepted item and then reset to defaults.
    TModifierEntry accepted = Items_[0];
    accepted.Applied = true;
    Items_.insert(Items_.begin() + 1, accepted);
    Items_[0] = TModifierEntry{};
}

void TModifyImage::RemoveModification(int32_t index)
{
    // The pending item at index 0 cannot be removed this way.
    if (index < 1 || index > Count())
        throw std::out_of_range("modification index out of range");
    Items_.erase(Items_.begin() + index);
}

int32_t TModifyImage::FindModification(uint8_t kind) const
{
    // Scanning from 1 returns the newest item of that kind.
    for (int32_t index = 1; index <= Count(); ++index)
        if (Items_[index].ModifyType == kind)
            return index;
    return 0;
}

bool TModifyImage::HasUnapplied() const
{
    return std::any_of(Items_.begin() + 1, Items_.end(), [](const TModifierEntry& e) { return !e.Applied; });
}

void TModifyImage::MarkAllApplied()
{
    for (int32_t index = 1; index <= Count(); ++index)
        Items_[index].Applied = true;
}

void TModifyImage::ClearPendingValues()
{
    // Only the values are reset; the kind and the Applied flag stay as they were.
    Items_[0].Value1 = Items_[0].Value2 = Items_[0].Value3 = 0;
}

bool TModifyImage::OnlyRotations() const
{
    // An empty list counts as only rotations.
    return std::all_of(Items_.begin() + 1, Items_.end(),
                       [](const TModifierEntry& e) { return e.ModifyType == mtRotate; });
}

bool TModifyImage::AnyNonRotationWithApplied(bool applied) const
{
    return std::any_of(Items_.begin() + 1, Items_.end(),
                       [&](const TModifierEntry& e) { return e.ModifyType != mtRotate && e.Applied == applied; });
}

}  // namespace lumbrisk
