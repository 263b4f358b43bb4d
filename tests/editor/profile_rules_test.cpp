// The rules behind the profile menus and the default-parameters choice of the preferences:
// profile names from a folder, the menu order, finding a profile file by name, the default
// profile of a new window, and the radio buttons with the profile list both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/preferences.h"
#include "common/program_folder.h"
#include "editor/default_params_choice.h"
#include "editor/profile_list.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

// The list indices below are positions in this vector plus one: web, at position 1, is list index
// 2, portrait 1 and archive 3.
const std::vector<std::string> kNames = {"portrait", "web", "archive"};

// A stored 0 or 1 picks that button, puts the list on its prompt item and disables it; 2 enables
// the list and selects the named profile; 7 reads as 0.
TEST(DefaultParamsChoiceTest, StoredValuesSetTheButtonsAndTheList)
{
    const struct {
        uint8_t InitComprParams;
        const char* Name;
        TDefaultParamsControls Expected;
    } cases[] = {
        {0, "web", {0, kProfilePromptItem, false}},
        {1, "web", {1, kProfilePromptItem, false}},
        {2, "web", {2, 2, true}},
        {2, "portrait", {2, 1, true}},
        {2, "missing", {2, kNoListSelection, true}},  // an absent name selects nothing
        {2, "", {2, kNoListSelection, true}},
        {7, "web", {0, kProfilePromptItem, false}},  // any other value: program defaults
    };
    for (const auto& c : cases) {
        const TDefaultParamsControls controls = DefaultParamsControls(c.InitComprParams, c.Name, kNames);
        EXPECT_EQ(controls.Button, c.Expected.Button) << int(c.InitComprParams) << " " << c.Name;
        EXPECT_EQ(controls.ListIndex, c.Expected.ListIndex) << int(c.InitComprParams) << " " << c.Name;
        EXPECT_EQ(controls.ListEnabled, c.Expected.ListEnabled) << int(c.InitComprParams) << " " << c.Name;
    }
}

// The reverse way: buttons 0 and 1 give their own value and ignore the list; button 2 gives 2 and
// a name only with a real entry selected, so the prompt item, no selection or index 4, past the
// three names, give 0 and no name.
TEST(DefaultParamsChoiceTest, ButtonsAndListGiveTheStoredValues)
{
    const struct {
        int Button;
        int ListIndex;
        uint8_t InitComprParams;
        const char* Name;  // nullptr: the stored name stays
    } cases[] = {
        {0, kProfilePromptItem, 0, nullptr},
        {0, 2, 0, nullptr},  // a selection counts only with the third button
        {1, 3, 1, nullptr},
        {2, 3, 2, "archive"},
        {2, 1, 2, "portrait"},
        {2, kProfilePromptItem, 0, nullptr},  // the prompt item chosen: program defaults
        {2, kNoListSelection, 0, nullptr},
        {2, 4, 0, nullptr},  // past the list
    };
    for (const auto& c : cases) {
        // NameChosen says whether NameDefProfile holds a choice; when it is false the stored name
        // is kept.
        const TDefaultParams chosen = ChosenDefaultParams(c.Button, c.ListIndex, kNames);
        EXPECT_EQ(chosen.InitComprParams, c.InitComprParams) << c.Button << " " << c.ListIndex;
        EXPECT_EQ(chosen.NameChosen, c.Name != nullptr) << c.Button << " " << c.ListIndex;
        if (c.Name != nullptr) {
            EXPECT_EQ(chosen.NameDefProfile, c.Name);
        }
    }
}

// A round trip: for every stored value 0 to 2 and every listed name, reading the controls back
// gives the stored value, and with 2 also the same name.
TEST(DefaultParamsChoiceTest, EveryStoredChoiceSurvivesTheControls)
{
    for (uint8_t stored : {0, 1, 2})
        for (const std::string& name : kNames) {
            const TDefaultParamsControls controls = DefaultParamsControls(stored, name, kNames);
            const TDefaultParams chosen = ChosenDefaultParams(controls.Button, controls.ListIndex, kNames);
            EXPECT_EQ(chosen.InitComprParams, stored) << name;
            if (stored == 2) {
                EXPECT_EQ(chosen.NameDefProfile, name);
            }
        }
}

// Profile files go in a Profiles/ subfolder of the scratch folder, which is not created until the
// first write.
class ProfileListTest : public ::testing::Test {
protected:
    std::string Folder() const { return Scratch.Folder() + "Profiles/"; }
    // The default text is a valid profile, so a written file loads unless a test gives other text.
    std::string Write(const std::string& name, const std::string& text = "LumCompressionLevel=80\r\n") const
    {
        // Returns the full path, so FindProfileFile's result can be compared with it.
        return Scratch.WriteFile("Profiles/" + name, text).string();
    }

    TScratchFolder Scratch;
};

// Only .vxp files directly in the folder count, with the extension matched in any case; the name
// drops just the last extension, so b.print.vxp gives b.print. The names are sorted with uppercase
// first, and the menu order is their reverse.
TEST_F(ProfileListTest, NamesAreTheProfileFilesWithoutTheirLastExtension)
{
    Write("web.vxp");
    Write("b.print.vxp");
    Write("Archive.VXP");
    Write("notes.txt");
    Write("sub/inner.vxp");
    Write("web.vxp.bak");
    EXPECT_EQ(ProfileNames(Folder()), (std::vector<std::string>{"Archive", "b.print", "web"}));
    EXPECT_EQ(ProfileMenuOrder(ProfileNames(Folder())), (std::vector<std::string>{"web", "b.print", "Archive"}));
}

// A folder that does not exist, an empty folder string and an empty list all give empty results
// rather than errors.
TEST_F(ProfileListTest, AnAbsentOrUnknownFolderHasNoProfiles)
{
    EXPECT_TRUE(ProfileNames(Folder()).empty());
    EXPECT_TRUE(ProfileNames("").empty());
    EXPECT_TRUE(ProfileMenuOrder({}).empty());
}

// Names are matched as listed: "a" does not find a.b.vxp, and an empty name finds nothing.
TEST_F(ProfileListTest, AProfileIsFoundByItsListedName)
{
    const std::string web = Write("web.vxp");
    const std::string archive = Write("Archive.VXP");
    Write("a.b.vxp");
    EXPECT_EQ(FindProfileFile(Folder(), "web"), web);
    EXPECT_EQ(FindProfileFile(Folder(), "Archive"), archive);
    // The path is the folder with the file's name appended as it was written.
    EXPECT_EQ(FindProfileFile(Folder(), "a.b"), Folder() + "a.b.vxp");
    EXPECT_EQ(FindProfileFile(Folder(), "WEB"), "");  // names compare as they are written
    EXPECT_EQ(FindProfileFile(Folder(), "a"), "");
    EXPECT_EQ(FindProfileFile(Folder(), ""), "");
    std::filesystem::remove(web);
    EXPECT_EQ(FindProfileFile(Folder(), "web"), "") << "a vanished file is not found";
}

// Checked against /proc/self/exe, so this holds where that link exists; the trailing slash lets
// names be appended directly.
TEST_F(ProfileListTest, TheProgramFolderIsTheRunningProgramsOwn)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(folder, std::filesystem::canonical("/proc/self/exe").parent_path()));
    EXPECT_EQ(ProgramProfilesFolder(), folder + "Profiles/");
}

// With fine.vxp at level 80: values 1 and 2 load it, giving LumQuality 21, while 0, 3, an absent
// name and an empty name return false and leave the document as it was.
TEST_F(ProfileListTest, ANewWindowStartsFromTheNamedProfileOnlyWhenAskedTo)
{
    Write("fine.vxp", "LumCompressionLevel=80\r\n");
    const struct {
        uint8_t InitComprParams;
        const char* Name;
        bool Loaded;
    } cases[] = {
        {0, "fine", false},   {1, "fine", true}, {2, "fine", true},
        {2, "absent", false}, {2, "", false},    {3, "fine", false},
    };
    for (const auto& c : cases) {
        TPrefsRecord preferences;
        preferences.InitComprParams = c.InitComprParams;
        preferences.NameDefProfile = c.Name;
        TJPEGImage document;
        const int32_t before = document.Settings().Profile().LumQuality;
        EXPECT_EQ(LoadDefaultProfile(document, preferences, Folder()), c.Loaded) << int(c.InitComprParams) << c.Name;
        EXPECT_EQ(document.Settings().Profile().LumQuality, c.Loaded ? 21 : before) << int(c.InitComprParams) << c.Name;
    }
}

// The second key fails after a valid first one; the error comes out as EProfileFile and even the
// luminance setting is not applied.
TEST_F(ProfileListTest, AnUnreadableDefaultProfileLeavesTheDocumentAsItWas)
{
    Write("bad.vxp", "LumCompressionLevel=80\r\nChromCompressionLevel=lots\r\n");
    TPrefsRecord preferences;
    preferences.InitComprParams = 2;
    preferences.NameDefProfile = "bad";
    TJPEGImage document;
    const TJPEGProfile before = document.Settings().Profile();
    EXPECT_THROW(LoadDefaultProfile(document, preferences, Folder()), EProfileFile);
    EXPECT_EQ(document.Settings().Profile().LumQuality, before.LumQuality);
    EXPECT_EQ(document.Settings().Profile().ChromQuality, before.ChromQuality);
}

// The limit counts UTF-8 characters, not bytes; 70 ASCII characters are cut to the 64
// kMaxProfileNameLength allows, and a shorter name comes back whole.
TEST(StoredTextTest, FirstCharactersCountsUtf8Characters)
{
    EXPECT_EQ(FirstCharacters(std::string(70, 'a'), kMaxProfileNameLength), std::string(64, 'a'));
    EXPECT_EQ(FirstCharacters("short", kMaxProfileNameLength), "short");
    EXPECT_EQ(FirstCharacters("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
}

}  // namespace
}  // namespace lumbrisk
