/*
 * Tests ShowInfoCBox, a message box with a "don't ask again" check box: when the stored flag is
 * set it answers None without showing anything, otherwise it shows the box through
 * THeadlessMessageBoxes, which replays scripted answers, and writes the check box state back to
 * the settings file. Further tests cover the button sets and their horizontal placement, and how
 * the headless boxes record, echo and answer calls.
 */
#include "common/info_cbox.h"

#include <sstream>

#include <gtest/gtest.h>

#include "common/headless_message_boxes.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using TBoxKind = THeadlessMessageBoxes::TBoxKind;

class InfoCBoxTest : public ::testing::Test {
protected:
    // Every call uses the same key, value name and layout, so a test can compare the recorded
    // request field by field; only the button kind varies.
    TModalResult Show(int buttonKind = 4)
    {
        return ShowInfoCBox(Boxes, Store, "Overwrite the source?", kLumbriskKeyPath, "DontAskOverwrite", 2, buttonKind,
                            400, -8);
    }
    // Reads through a second store on the same file, so the result reflects what reached disk
    // rather than the fixture store; defaultValue comes back when the value is missing.
    bool StoredFlag(bool defaultValue)
    {
        TSettingsStore reader(Folder.Path() / "settings.conf");
        reader.Open(kLumbriskKeyPath);
        return reader.ReadBool("DontAskOverwrite", defaultValue);
    }

    // Folder must be declared before Store, because Store's initializer uses Folder.Path() and
    // members are built in declaration order.
    testing::TScratchFolder Folder;
    TSettingsStore Store{Folder.Path() / "settings.conf"};
    THeadlessMessageBoxes Boxes;
};

TEST_F(InfoCBoxTest, AFlagStoredAsTrueReturnsNoAnswerWithoutShowing)
{
    Store.Open(kLumbriskKeyPath);
    // The value is written as the string "2", which the expectation below shows is read as a set
    // flag.
    Store.WriteString("DontAskOverwrite", "2");
    Store.Close();
    EXPECT_EQ(Show(), TModalResult::None);
    EXPECT_TRUE(Boxes.Shown().empty());
}

TEST_F(InfoCBoxTest, ShowsPassesTheLayoutAndRemembersTheCheckBox)
{
    // The scripted answer pairs the modal result with the check box state, here ticked.
    Boxes.QueueInfoCBoxAnswer({TModalResult::Yes, true});
    EXPECT_EQ(Show(), TModalResult::Yes);
    ASSERT_EQ(Boxes.InfoCBoxRequests().size(), 1u);
    const TInfoCBoxRequest& request = Boxes.InfoCBoxRequests()[0];
    EXPECT_EQ(request.Text, "Overwrite the source?");
    EXPECT_EQ(request.IconIndex, 2);
    EXPECT_EQ(request.ButtonKind, 4);
    EXPECT_EQ(request.Width, 400);
    EXPECT_EQ(request.TextOffset, -8);
    // After storing the tick the store is left closed, so the value is already on disk for the
    // next reader.
    EXPECT_TRUE(StoredFlag(false));
    EXPECT_FALSE(Store.IsOpen());
    // Now suppressed.
    EXPECT_EQ(Show(), TModalResult::None);
    EXPECT_EQ(Boxes.Shown().size(), 1u);
}

TEST_F(InfoCBoxTest, AClearedCheckBoxIsWrittenAsFalseAndClosingGivesCancel)
{
    // With no scripted answer the headless box acts as if it was closed: Cancel, with the check
    // box unticked.
    EXPECT_EQ(Show(), TModalResult::Cancel);  // no scripted answer: the box was closed
    // A default of true proves that false was actually written, not merely left missing.
    EXPECT_FALSE(StoredFlag(true));
}

TEST_F(InfoCBoxTest, AnUnwritableStoreStillAnswers)
{
    // Writing a file inside "settings.conf" turns that name into a folder, so the store cannot
    // create its file there.
    Folder.WriteFile("settings.conf/blocker", "");  // a folder where the file should be
    Boxes.QueueInfoCBoxAnswer({TModalResult::OK, true});
    // Button kind 0 still returns the scripted OK even though keeping the tick failed.
    EXPECT_EQ(Show(0), TModalResult::OK);
    EXPECT_FALSE(StoredFlag(false));  // not kept on disk, and no failure reached the caller
}

TEST(InfoCBoxButtons, KindsAndCentredLayout)
{
    const auto captions = [](int kind) {
        std::string joined;
        for (const TInfoCBoxButton& button : InfoCBoxButtons(kind))
            joined += button.Caption + "=" + std::to_string(static_cast<int>(button.Result)) + " ";
        return joined;
    };
    // Kinds 0 and 2 both give a lone OK; each caption marks its accelerator letter with "&".
    EXPECT_EQ(captions(0), "&OK=1 ");
    EXPECT_EQ(captions(1), "&OK=1 &Cancel=2 ");
    EXPECT_EQ(captions(3), "&Yes=6 &No=7 &Cancel=2 ");
    EXPECT_EQ(captions(4), "&Yes=6 &No=7 ");
    EXPECT_EQ(captions(2), "&OK=1 ");
    // The button group is centred in the given width: one button starts at 104, and with two the
    // 111 left over is halved down to 55, the second starting 97 further right. Three buttons fill
    // 286 exactly; one pixel less moves every left by one, so the first is -1 rather than being
    // clamped at 0.
    EXPECT_EQ(InfoCBoxButtonLefts(1, 300), (std::vector<int>{104}));
    EXPECT_EQ(InfoCBoxButtonLefts(2, 300), (std::vector<int>{55, 152}));  // 189 wide, 111 left over
    EXPECT_EQ(InfoCBoxButtonLefts(3, 286), (std::vector<int>{0, 97, 194}));
    EXPECT_EQ(InfoCBoxButtonLefts(3, 285), (std::vector<int>{-1, 96, 193}));
}

TEST(HeadlessMessageBoxes, RecordsEchoesAndAnswersInOrder)
{
    std::ostringstream echo;
    // Given a stream, the boxes also echo every text there, prefixed with the program name and
    // ended with a newline.
    THeadlessMessageBoxes boxes(&echo);
    // The warning and information boxes do not use up this queued answer: it is still waiting for
    // the first question.
    boxes.QueueAnswer(true);
    boxes.ShowWarning("careful");
    boxes.ShowInformation("done");
    EXPECT_TRUE(boxes.AskYesNo("first?"));
    EXPECT_FALSE(boxes.AskYesNoWarning("second?"));  // nothing scripted: No
    EXPECT_EQ(boxes.Shown(), (std::vector<THeadlessMessageBoxes::TShownBox>{{TBoxKind::Warning, "careful"},
                                                                            {TBoxKind::Information, "done"},
                                                                            {TBoxKind::Question, "first?"},
                                                                            {TBoxKind::QuestionWarning, "second?"}}));
    EXPECT_EQ(echo.str(), "Quorvane Lumbrisk: careful\nQuorvane Lumbrisk: done\nQuorvane Lumbrisk: first?\n"
                          "Quorvane Lumbrisk: second?\n");
}

}  // namespace
}  // namespace lumbrisk
