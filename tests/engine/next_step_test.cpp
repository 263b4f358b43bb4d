/*
 * Checks NextStep, which scans a modifier list and names the next step of a run: a hand step, a
 * modify, a resize, a quick resize, a skip, or the final compress with index 0. The table builds
 * each list with ListOf and compares the step's kind and index with the expected ones. A second
 * test checks that the entry in Pending() is left out of the scan.
 */
#include "engine/next_step.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumbrisk {
namespace {

// One modifier of a case: its type and whether it was already applied.
struct TItem {
    uint8_t Kind;
    bool Applied;
};

struct TStepCase {
    const char* Name;
    std::vector<TItem> OldestFirst;
    TCompressionMode Mode;
    TNextStep Expected;
};

// Walks the list backwards and appends each item at the oldest end. For {A, B, C}, C goes in first
// and A last, so C, the newest, gets index 1 and A gets index 3.
TModifyImage ListOf(const std::vector<TItem>& oldestFirst)
{
    TModifyImage list;
    for (auto item = oldestFirst.rbegin(); item != oldestFirst.rend(); ++item)
        list.AppendOldest(TModifierEntry{.ModifyType = item->Kind, .Applied = item->Applied});
    return list;
}

TEST(NextStep, FollowsTheListOldestFirstWithHandStepsBeforeAll)
{
    // Item indexes count from the newest (1) to the oldest (the list's length).
    const std::vector<TStepCase> cases = {
        {"nothing to do", {}, cmFree, {TStepKind::Compress, 0}},
        {"everything applied", {{mtBrightness, true}, {mtRotate, true}}, cmFree, {TStepKind::Compress, 0}},
        {"the oldest unapplied item",
         {{mtRotate, true}, {mtBrightness, false}, {mtContrast, false}},
         cmFree,
         {TStepKind::Modify, 2}},
        {"a crop waits for the hand before an older resize",
         {{mtResize, false}, {mtBrightness, false}, {mtCrop, false}},
         cmFree,
         {TStepKind::HandStep, 1}},
        {"the oldest of two hand steps",
         {{mtSaturation, false}, {mtRedEyes, false}, {mtCrop, false}},
         cmOriginal,
         {TStepKind::HandStep, 2}},
        {"applied hand steps are history",
         {{mtCrop, true}, {mtRedEyes, true}, {mtContrast, false}},
         cmFree,
         {TStepKind::Modify, 1}},
        {"a resize", {{mtResize, false}, {mtRotate, false}}, cmOriginal, {TStepKind::Resize, 2}},
        {"a quick resize", {{mtQuickResize, false}}, cmFree, {TStepKind::QuickResize, 1}},
        {"a resize keeps the size in the lossless mode",
         {{mtResize, false}, {mtRotate, false}},
         cmLossless,
         {TStepKind::Skip, 2}},
        {"so does a quick resize", {{mtQuickResize, false}}, cmLossless, {TStepKind::Skip, 1}},
        {"a lossless rotation", {{mtResize, true}, {mtRotate, false}}, cmLossless, {TStepKind::Modify, 1}},
        {"a hand step in the lossless mode",
         {{mtResize, false}, {mtRedEyes, false}},
         cmLossless,
         {TStepKind::HandStep, 1}},
    };
    // Each case's name goes into the failure message, so a failing row points at its table entry.
    for (const TStepCase& c : cases) {
        const TNextStep step = NextStep(ListOf(c.OldestFirst), c.Mode);
        EXPECT_EQ(step.Kind, c.Expected.Kind) << c.Name;
        EXPECT_EQ(step.Index, c.Expected.Index) << c.Name;
    }
}

TEST(NextStep, ThePendingItemIsNotPartOfTheRun)
{
    TModifyImage list;
    // Only Pending() is set and nothing is appended, so the unapplied brightness must not turn the
    // result into a Modify.
    list.Pending() = TModifierEntry{.ModifyType = mtBrightness, .Applied = false};
    EXPECT_EQ(NextStep(list, cmFree), (TNextStep{TStepKind::Compress, 0}));
}

}  // namespace
}  // namespace lumbrisk
