/*
 * Chooses the next step with two passes over the modification list. Both passes count down from
 * Count to 1; since item 1 is the newest, they visit the oldest item first. The first pass looks
 * only for unapplied crop or red-eye items, the second for any unapplied item.
 */
#include "engine/next_step.h"

namespace lumbrisk {
namespace {

bool IsHandKind(uint8_t kind)
{
    return kind == mtCrop || kind == mtRedEyes;
}

TStepKind StepOfKind(uint8_t kind, TCompressionMode mode)
{
    // Items other than the two resize kinds give Modify in every mode.
    if (kind != mtResize && kind != mtQuickResize)
        return TStepKind::Modify;
    // The lossless mode keeps the picture's size: a resize there only marks itself applied.
    if (mode == cmLossless)
        return TStepKind::Skip;
    return kind == mtResize ? TStepKind::Resize : TStepKind::QuickResize;
}

}  // namespace

TNextStep NextStep(const TModifyImage& modifiers, TCompressionMode mode)
{
    // Example: an unapplied crop at index 5 and an unapplied red-eye at index 2 give HandStep 5.
    for (int32_t index = modifiers.Count(); index >= 1; --index) {
        const TModifierEntry& entry = modifiers.Item(index);
        if (!entry.Applied && IsHandKind(entry.ModifyType))
            return {TStepKind::HandStep, index};
    }
    for (int32_t index = modifiers.Count(); index >= 1; --index) {
        const TModifierEntry& entry = modifiers.Item(index);
        if (!entry.Applied)
            return {StepOfKind(entry.ModifyType, mode), index};
    }
    // Compress is reached only when every item from 1 to Count is applied.
    return {TStepKind::Compress, 0};
}

}  // namespace lumbrisk
