// The warning for a target above a hundredfold reduction: when it applies, its text, and that
// "Don't show this message again" silences it through the settings store.
#include "engine/low_target_warning.h"

#include <gtest/gtest.h>

#include "common/headless_message_boxes.h"
#include "engine/jpeg_image.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

TEST(LowTargetWarning, AppliesToAHeldFreeModeTargetAboveRatio100)
{
    struct TCase {
        const char* Name;
        bool Held;
        uint8_t Mode;
        float Ratio;
        bool Applies;
    };
    // Each case changes one condition from the first: the ratio must be strictly above 100, the
    // target must be held, and only the free mode warns.
    const TCase cases[] = {
        {"ratio 101", true, cmFree, 101, true},          {"ratio 100", true, cmFree, 100, false},
        {"not held", false, cmFree, 150, false},         {"Original mode", true, cmOriginal, 150, false},
        {"Lossless mode", true, cmLossless, 150, false},
    };
    for (const TCase& item : cases) {
        TJPEGImage document;
        document.ChangeSettings()->SetTargetHeld(item.Held);
        document.ChangeSettings()->Profile().CompressionMode = item.Mode;
        document.ChangeSettings()->Profile().ComprRatio = item.Ratio;
        EXPECT_EQ(LowTargetWarningApplies(document), item.Applies) << item.Name;
    }
}

TEST(LowTargetWarning, ShownUntilTheUserTurnsItOff)
{
    testing::TScratchFolder folder;
    TSettingsStore store(folder.Path() / "settings.conf");
    THeadlessMessageBoxes boxes;
    TJPEGImage document;
    document.ChangeSettings()->SetTargetHeld(true);
    // A 1000×1000 picture gives the size that the 20 kB target is divided into.
    document.AssignBitmap(TBitmap(1000, 1000));
    document.SetTargetSize(20);  // 3000000 / 20480: ratio 146
    ASSERT_GT(document.Settings().Profile().ComprRatio, 100.0f);

    // The queued answer is OK with the checkbox ticked, that is, the user turns the warning off.
    boxes.QueueInfoCBoxAnswer({TModalResult::OK, true});
    EXPECT_TRUE(ShowLowTargetWarning(boxes, store, document));
    ASSERT_EQ(boxes.InfoCBoxRequests().size(), 1u);
    EXPECT_EQ(boxes.InfoCBoxRequests()[0].Text,
              "Entered Target value is low for this image. It will possibly result in low picture quality.\r\n\r\n"
              "Please try to reduce image dimensions (resize) at first. This will help to gain the entered\r\n"
              "target value with better overall picture quality. Use the \"Edit > Resize...\" menu item to access "
              "image resizing options.");
    // The second call shows nothing and returns false, because the choice was stored.
    EXPECT_FALSE(ShowLowTargetWarning(boxes, store, document));
    EXPECT_EQ(boxes.InfoCBoxRequests().size(), 1u);

    store.Open(kLumbriskKeyPath);
    // The choice is stored as the Quality1 flag under the program's key path.
    EXPECT_TRUE(store.ReadBool("Quality1", false));
}

}  // namespace
}  // namespace lumbrisk
