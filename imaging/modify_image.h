// The list of picture modifications of a document. Item 0 is the pending item (previewed, not
// yet accepted); items 1..N are the accepted ones, newest at 1. At most one Resize and one
// Rotate item exist; consecutive rotations merge by the composition table.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/modifier_entry.h"

namespace lumbrisk {

// New rotation code applied after an existing one (codes: 1 clockwise, 2 counter-clockwise,
// 3 half turn); 0 means the turns cancel.
int32_t ComposeRotation(int32_t existing, int32_t added);

class TModifyImage {
public:
    TModifyImage() : Items_(1) {}

    int32_t Count() const { return static_cast<int32_t>(Items_.size()) - 1; }
    TModifierEntry& Item(int32_t index) { return Items_.at(index); }
    const TModifierEntry& Item(int32_t index) const { return Items_.at(index); }
    TModifierEntry& Pending() { return Items_[0]; }

    // Returns the index of the item that holds the modification (0 when a rotation cancelled).
    int32_t AddModification(uint8_t kind, int32_t value1, int32_t value2, int32_t value3, bool applied,
                            bool onlyIfAbsent);
    void AcceptPending();
    void RemoveModification(int32_t index);
    int32_t FindModification(uint8_t kind) const;
    bool HasUnapplied() const;
    void MarkAllApplied();
    void ClearPendingValues();
    bool OnlyRotations() const;
    bool AnyNonRotationWithApplied(bool applied) const;
    // Empties the list, pending item included.
    void Clear() { Items_.assign(1, TModifierEntry{}); }
    // Appends an accepted item as the oldest one.
    void AppendOldest(const TModifierEntry& entry) { Items_.push_back(entry); }

private:
    std::vector<TModifierEntry> Items_;
};

}  // namespace lumbrisk
