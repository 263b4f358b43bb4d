/*
 * Checks that LoadPreferences and SavePreferences pass TPrefsRecord and the stored batch options
 * through a TSettingsStore file in a scratch folder. A fresh store gives the defaults with
 * FirstRun set, and every field survives a round trip on its own key. The default store lives
 * under XDG_CONFIG_HOME. UIMode is derived from older keys when it is missing. Bad numbers fall
 * back to defaults and long texts are cut. A save that cannot create its folder fails silently.
 */
#include "batch/preferences.h"

#include <gtest/gtest.h>

#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    testing::TScratchFolder Folder;
    // Folder is declared first, so it is built before this path is derived from it. The Quorvane
    // subfolder does not exist yet, so saving has to create it.
    std::filesystem::path StorePath = Folder.Path() / "Quorvane" / "Lumbrisk.conf";

    // Writes raw strings under kLumbriskKeyPath, bypassing SavePreferences, to set up store
    // contents that SavePreferences would not write.
    void WriteValues(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        TSettingsStore store(StorePath);
        store.Open(kLumbriskKeyPath);
        for (const auto& [name, value] : values)
            store.WriteString(name, value);
        store.Close();
    }
};

TEST_F(PreferencesTest, FreshStoreGivesEveryDefault)
{
    TSettingsStore store(StorePath);
    TPrefsRecord preferences;
    // The ComprDelay of 1 is overwritten with 1500, so loading replaces the caller's values rather
    // than keeping them.
    preferences.ComprDelay = 1;
    TBatchProcOptions batch;
    LoadPreferences(store, preferences, batch);
    EXPECT_TRUE(preferences.FirstRun);
    EXPECT_TRUE(preferences.SaveWindowPos);
    EXPECT_EQ(preferences.ComprPriority, 2);
    EXPECT_EQ(preferences.ComprDelay, 1500);
    EXPECT_EQ(preferences.ComprRatioMaxNumAppr, 10);
    EXPECT_EQ(preferences.ImageInfoOptions, 4);
    EXPECT_EQ(preferences.InitWindowSize, 2);
    EXPECT_EQ(preferences.KeepMetadataOptions, 0x10000u);
    EXPECT_EQ(preferences.CropAspect, 3);
    EXPECT_EQ(preferences.ImageBrowseDirection, 1);
    EXPECT_EQ(preferences.QResizeIndex, 4);
    EXPECT_FALSE(preferences.CloseAfterSaving);
    EXPECT_TRUE(preferences.KeepOrigDatetime);
    // 2147483648 is 2 GiB, one past the largest 32-bit signed value.
    EXPECT_EQ(preferences.WorkingMemoryLimit, 2147483648);
    EXPECT_EQ(preferences.BatchWorkers, 0);
    // A default-built TPrefsRecord equals what a fresh store loads, so its defaults match the
    // store's.
    EXPECT_EQ(preferences, TPrefsRecord());

    EXPECT_TRUE(batch.FNContOrig);
    EXPECT_EQ(batch.FNPrefInitN, 1);
    EXPECT_EQ(batch.FNSufInitN, 1);
    EXPECT_EQ(batch.FNLeadZeroesN, 4);
    EXPECT_EQ(batch.UIMode, 0);
    EXPECT_EQ(batch, DefaultStoredBatchOptions());
}

TEST_F(PreferencesTest, SavedValuesComeBackAndMarkTheStoreSaved)
{
    TPrefsRecord preferences;
    preferences.SaveWindowSize = false;
    preferences.EmailMethod = 3;
    preferences.NameDefProfile = "Web pictures";
    preferences.ComprDelay = 200;
    preferences.KeepMetadataOptions = 0x1FFFF;
    preferences.ImageBrowseDirection = -1;
    preferences.SharingUserID = "abcd1234";
    TBatchProcOptions batch = DefaultStoredBatchOptions();
    batch.DestFolder = "/out/";
    batch.DestFoldersList = "/out/\n/elsewhere/";
    batch.ProfileFile = "/profiles/web.vxp";
    batch.FNContOrig = false;
    batch.FNPrefType = nkNumber;
    batch.FNPrefInitN = 40;
    batch.FNLeadZeroes = true;
    batch.UIMode = 3;
    {
        TSettingsStore store(StorePath);
        SavePreferences(store, preferences, batch);
    }
    TSettingsStore store(StorePath);
    TPrefsRecord loaded;
    TBatchProcOptions loadedBatch;
    LoadPreferences(store, loaded, loadedBatch);
    // Saving writes ParamsSaved as "1", and loading that clears FirstRun. FirstRun is set back
    // before the comparison because the saved record still had it true.
    EXPECT_EQ(store.ReadString("ParamsSaved"), "1");
    EXPECT_FALSE(loaded.FirstRun);
    loaded.FirstRun = true;
    EXPECT_EQ(loaded, preferences);
    EXPECT_EQ(loadedBatch, batch);
}

TEST_F(PreferencesTest, EveryFieldHasItsOwnStoreValue)
{
    // Every field away from its default: a field missing from the store table, or two fields
    // sharing a store value, comes back wrong.
    TPrefsRecord preferences;
    preferences.FirstRun = false;
    preferences.SaveWindowSize = false;
    preferences.SaveWindowPos = false;
    preferences.SaveToolbarsPos = false;
    preferences.ShowTips = false;
    preferences.FlatButtons = false;
    preferences.HiliteButtons = false;
    preferences.EmailMethod = 1;
    preferences.InitComprParams = 2;
    preferences.NameDefProfile = "n";
    preferences.ComprPriority = 3;
    preferences.ComprDelay = 101;
    preferences.ComprRatioMaxNumAppr = 11;
    preferences.ComprRatioMaxDiff = 6;
    preferences.ExtraOptimization = false;
    preferences.KeepOrigDatetime = false;
    preferences.ImageInfoOptions = 12;
    preferences.WarnToSave = false;
    preferences.InitWindowSize = 0;
    preferences.InitImagesArrangement = 1;
    preferences.InitImageScale = 2;
    preferences.AutoComprOnAccept = true;
    preferences.ConnectedLevels = true;
    preferences.KeepMetadataOptions = 0x2;
    preferences.CropAspect = 4;
    preferences.CropWidth = 51;
    preferences.CropHeight = 52;
    preferences.RedEyeRadius = 7;
    preferences.LargeButtons = false;
    preferences.CloseAfterSaving = true;
    preferences.ImageBrowseDirection = -1;
    preferences.AutoRotate = false;
    preferences.SharingUserID = "s";
    preferences.QResizeIndex = 104;
    preferences.QResizeSize = 640;
    preferences.WorkingMemoryLimit = int64_t{6} << 30;  // beyond 32 bits
    preferences.BatchWorkers = 3;
    TBatchProcOptions batch;  // every stored batch field away from its default too
    batch.DestFolder = "d/";
    batch.DestFoldersList = "l";
    batch.ProfileFile = "p.vxp";
    batch.FNContOrig = false;
    batch.FNPrefType = 1;
    batch.FNSufType = 2;
    batch.FNPrefix = "x";
    batch.FNSuffix = "y";
    batch.FNPrefInitN = 3;
    batch.FNSufInitN = 4;
    batch.FNLeadZeroes = true;
    batch.FNLeadZeroesN = 5;
    batch.UIMode = 1;
    {
        TSettingsStore store(StorePath);
        SavePreferences(store, preferences, batch);
    }
    TSettingsStore store(StorePath);
    TPrefsRecord loaded;
    TBatchProcOptions loadedBatch;
    LoadPreferences(store, loaded, loadedBatch);
    EXPECT_EQ(loaded, preferences);
    EXPECT_EQ(loadedBatch, batch);
    EXPECT_NE(TPrefsRecord(), preferences);
}

TEST_F(PreferencesTest, DefaultStoreFollowsXdgConfigHome)
{
    // The previous value is kept so it can be put back, or unset if there was none, before the
    // checks run.
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("XDG_CONFIG_HOME", Folder.Path().c_str(), 1);
    TPrefsRecord preferences;
    preferences.RedEyeRadius = 17;
    {
        // The default store is placed under XDG_CONFIG_HOME, at Quorvane/Lumbrisk.conf, which is
        // the StorePath checked at the end.
        TSettingsStore store;
        SavePreferences(store, preferences, DefaultStoredBatchOptions());
    }
    TSettingsStore store;
    TPrefsRecord loaded;
    TBatchProcOptions batch;
    LoadPreferences(store, loaded, batch);
    if (previous != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(loaded.RedEyeRadius, 17);
    EXPECT_TRUE(std::filesystem::exists(StorePath));
}

TEST_F(PreferencesTest, UIModeIsDerivedFromOlderValues)
{
    struct TCase {
        std::initializer_list<std::pair<const char*, const char*>> Values;
        uint8_t Expected;
    };
    // With no keys UIMode is 0. BatchMinWnd 1 gives 2 whatever BatchFGProcess says. MinWnd 0 with
    // FGProcess 0 gives 1. A BatchUIMode of -1 is not taken and the older keys decide. A
    // BatchUIMode of 3 wins over them.
    const TCase cases[] = {
        {{}, 0},
        {{{"BatchMinWnd", "1"}}, 2},
        {{{"BatchMinWnd", "1"}, {"BatchFGProcess", "0"}}, 2},
        {{{"BatchMinWnd", "0"}, {"BatchFGProcess", "0"}}, 1},
        {{{"BatchUIMode", "-1"}, {"BatchFGProcess", "0"}}, 1},
        {{{"BatchUIMode", "3"}, {"BatchMinWnd", "1"}}, 3},
    };
    for (const TCase& testCase : cases) {
        // The file is removed first so keys from the previous case do not carry over.
        std::filesystem::remove(StorePath);
        WriteValues(testCase.Values);
        TSettingsStore store(StorePath);
        TPrefsRecord preferences;
        TBatchProcOptions batch;
        LoadPreferences(store, preferences, batch);
        EXPECT_EQ(batch.UIMode, testCase.Expected);
    }
}

TEST_F(PreferencesTest, BadNumbersReadAsDefaultsAndLongTextsAreCut)
{
    // "soon" and "2G" are not numbers and read as their defaults. ParamsSaved "x" is not 1, so
    // FirstRun stays true. 258 is 256 + 2, so the 8-bit field gets 2. SharingUserID is cut to 8
    // characters and NameDefProfile to 64.
    WriteValues({{"ComprDelay", "soon"},
                 {"ParamsSaved", "x"},
                 {"InitWindowSize", "258"},
                 {"WorkingMemoryLimit", "2G"},
                 {"SharingUserID", "abcdefghijkl"},
                 {"NameDefProfile", std::string(70, 'p').c_str()}});
    TSettingsStore store(StorePath);
    TPrefsRecord preferences;
    TBatchProcOptions batch;
    LoadPreferences(store, preferences, batch);
    EXPECT_EQ(preferences.ComprDelay, 1500);
    EXPECT_TRUE(preferences.FirstRun);
    EXPECT_EQ(preferences.InitWindowSize, 2) << "an 8-bit field keeps the low byte";
    EXPECT_EQ(preferences.WorkingMemoryLimit, 2147483648);
    EXPECT_EQ(preferences.SharingUserID, "abcdefgh");
    EXPECT_EQ(preferences.NameDefProfile, std::string(64, 'p'));
}

TEST_F(PreferencesTest, FailingSaveIsSilentAndWritesNothing)
{
    // The store's folder cannot be created: a file stands in its way.
    Folder.WriteFile("Quorvane", "not a folder");
    TSettingsStore store(StorePath);
    // The failed save neither throws nor leaves a file behind.
    EXPECT_NO_THROW(SavePreferences(store, TPrefsRecord(), DefaultStoredBatchOptions()));
    EXPECT_FALSE(std::filesystem::exists(StorePath));
}

}  // namespace
}  // namespace lumbrisk
