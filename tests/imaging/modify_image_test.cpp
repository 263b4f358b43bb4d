/*
 * Checks the modification list that a picture's edits are collected in, with items numbered from 1
 * and the newest first. Two rotations are expected to fold into one entry, and an entry that
 * composes back to 0 leaves the list. A second entry of a kind already listed is refused without
 * changing the stored value. The pending item joins the list as its newest applied entry.
 */
#include "imaging/modify_image.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(ModifyImage, RotationsCompose)
{
    TModifyImage list;
    list.AddModification(mtRotate, 1, 0, 0, true, false);
    list.AddModification(mtRotate, 1, 0, 0, true, false);
    ASSERT_EQ(list.Count(), 1);
    // Two rotations of value 1 are expected to fold into one entry holding 3, not to sit side by
    // side.
    EXPECT_EQ(list.Item(1).Value1, 3);
    // Composing 3 onto the stored 3 gives 0, which the call returns and which removes the entry
    // altogether.
    EXPECT_EQ(list.AddModification(mtRotate, 3, 0, 0, true, false), 0);
    EXPECT_EQ(list.Count(), 0);
    for (int existing = 0; existing < 4; ++existing)
        EXPECT_EQ(ComposeRotation(existing, 0), 0);
    EXPECT_EQ(ComposeRotation(1, 2), 0);
    EXPECT_EQ(ComposeRotation(2, 3), 1);
}

TEST(ModifyImage, NewestFirstWithOneResize)
{
    TModifyImage list;
    list.AddModification(mtBrightness, 5, 0, 0, false, false);
    list.AddModification(mtResize, 0, 0, 0, true, false);
    list.AddModification(mtContrast, 7, 0, 0, false, false);
    // The second resize moves to the front instead of adding a fourth entry, so the count stays at
    // 3.
    list.AddModification(mtResize, 0, 0, 0, true, false);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1).ModifyType, mtResize);
    EXPECT_EQ(list.Item(2).ModifyType, mtContrast);
    EXPECT_EQ(list.Item(3).ModifyType, mtBrightness);
    EXPECT_EQ(list.FindModification(mtContrast), 2);
    // The last flag set on a kind already listed returns the existing index 2 and keeps its value
    // 7 rather than taking 99.
    EXPECT_EQ(list.AddModification(mtContrast, 99, 0, 0, false, true), 2);
    EXPECT_EQ(list.Item(2).Value1, 7);
    EXPECT_TRUE(list.Pending().Applied);
    EXPECT_TRUE(list.HasUnapplied());
    EXPECT_TRUE(list.AnyNonRotationWithApplied(false));
    list.MarkAllApplied();
    EXPECT_FALSE(list.HasUnapplied());
    EXPECT_FALSE(list.OnlyRotations());
    list.RemoveModification(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_THROW(list.RemoveModification(3), std::out_of_range);
}

TEST(ModifyImage, PendingItemIsAcceptedAsNewest)
{
    TModifyImage list;
    EXPECT_TRUE(list.OnlyRotations());
    list.Pending() = {12, 3, 4, 0, mtColorLevels, false};
    list.AcceptPending();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Item(1).Applied);
    EXPECT_EQ(list.Item(1).Value2, 3);
    EXPECT_EQ(list.Pending().ModifyType, 0);
    list.Pending().Value1 = 8;
    list.ClearPendingValues();
    EXPECT_EQ(list.Pending().Value1, 0);
}

}  // namespace
}  // namespace lumbrisk
