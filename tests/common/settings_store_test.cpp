/*
 * Tests the settings store by saving through one handle and reading the file back through a fresh
 * one, in a new scratch folder for each test. The tests pin down the saved text format, how
 * integer and boolean texts are parsed, and how damaged files are handled. They also cover a file
 * path held by a folder, FIFO or link, and a save that fails. The last fixture tests check that
 * handles and processes saving in turn merge with each other's values, and that the default file
 * path follows XDG_CONFIG_HOME.
 */
#include "common/settings_store.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

class SettingsStoreTest : public ::testing::Test {
protected:
    // The Quorvane folder does not exist in a fresh scratch folder, so the first save must create
    // it.
    std::filesystem::path SettingsPath() const { return Folder.Path() / "Quorvane" / "Lumbrisk.conf"; }

    // Stores raw texts under the program's key path through a handle that is then closed.
    void StoreTexts(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // WriteString lets a test plant texts that WriteInteger or WriteBool would never produce,
        // such as "15ab".
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        for (const auto& [name, text] : values)
            store.WriteString(name, text);
        // The handle is closed here, so the handle a test opens next sees these texts only through
        // the saved file.
        store.Close();
    }

    TScratchFolder Folder;
};

TEST_F(SettingsStoreTest, NegativeIntegerIsStoredWithLeadingMinus)
{
    {
        // The inner block ends the writer before the reader opens, so the reader sees only what
        // was saved.
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        store.WriteInteger("ComprDelay", -5);
        store.WriteBool("SaveWindowPos", true);
        store.WriteBool("SaveWindowSize", false);
        store.Close();
    }
    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    // Integers are saved as decimal text, so the same value reads as the string "-5" or as the
    // integer -5.
    EXPECT_EQ(reader.ReadString("ComprDelay"), "-5");
    EXPECT_EQ(reader.ReadInteger("ComprDelay", 1500), -5);
    EXPECT_EQ(reader.ReadString("SaveWindowPos"), "1");
    EXPECT_EQ(reader.ReadString("SaveWindowSize"), "0");
    // The file holds a header comment, the bracketed key path, one name=value line per value in
    // write order and a closing "# end of settings" line; DamagedFilesReadAsDefaults expects a
    // file cut before that last line end to be rejected.
    EXPECT_EQ(ReadWholeFile(SettingsPath()), "# Quorvane Lumbrisk settings\n"
                                             "[Software\\Quorvane\\Lumbrisk]\n"
                                             "ComprDelay=-5\n"
                                             "SaveWindowPos=1\n"
                                             "SaveWindowSize=0\n"
                                             "# end of settings\n");
}

TEST_F(SettingsStoreTest, IntegerTextsThatAreNotWholeNumbersReadAsTheDefault)
{
    // Only "1500" is a whole number; "4294967296" lies one past the 32-bit unsigned range.
    StoreTexts(
        {{"Digits", "1500"}, {"LettersAfter", "15ab"}, {"Empty", ""}, {"Blank", " 15"}, {"TooLarge", "4294967296"}});
    TSettingsStore store(SettingsPath());
    store.Open(kLumbriskKeyPath);
    EXPECT_EQ(store.ReadInteger("Digits", 7), 1500);
    // Trailing letters, empty text, a leading blank, overflow and an absent name all give the
    // default 7 rather than a partial parse.
    EXPECT_EQ(store.ReadInteger("LettersAfter", 7), 7);
    EXPECT_EQ(store.ReadInteger("Empty", 7), 7);
    EXPECT_EQ(store.ReadInteger("Blank", 7), 7);
    EXPECT_EQ(store.ReadInteger("TooLarge", 7), 7);
    EXPECT_EQ(store.ReadInteger("Absent", 7), 7);
}

TEST_F(SettingsStoreTest, BooleansReadAsAnyNonZeroNumber)
{
    // "true" is not a number, so "Word" reads as whichever default is passed, which is why it
    // appears twice below with opposite defaults.
    StoreTexts({{"Two", "2"}, {"Zero", "0"}, {"Minus", "-1"}, {"Word", "true"}});
    TSettingsStore store(SettingsPath());
    store.Open(kLumbriskKeyPath);
    struct TCase {
        const char* Name;
        bool Default;
        bool Expected;
    };
    // "-1" is non-zero and so reads true, like "2".
    const TCase cases[] = {
        {"Two", false, true}, {"Zero", true, false},    {"Minus", false, true}, {"Word", false, false},
        {"Word", true, true}, {"Absent", false, false}, {"Absent", true, true},
    };
    for (const TCase& testCase : cases)
        EXPECT_EQ(store.ReadBool(testCase.Name, testCase.Default), testCase.Expected)
            << testCase.Name << " default " << testCase.Default;
}

TEST_F(SettingsStoreTest, WritingIntoAMissingKeyPathCreatesIt)
{
    {
        TSettingsStore store(SettingsPath());
        // A key path that nothing has written yet; Open does not fail on it, and ValueExists
        // reports the value as absent.
        store.Open(std::string(kToolbarsKeyPath) + "FileToolbar\\");
        EXPECT_FALSE(store.ValueExists("Visible"));
        store.WriteBool("Visible", true);
        store.Close();
    }
    TSettingsStore reader(SettingsPath());
    // Key paths compare without letter case and without their outer separators.
    reader.Open("software\\quorvane\\lumbrisk\\toolbars\\filetoolbar");
    // Value names also compare without letter case.
    EXPECT_TRUE(reader.ReadBool("visible", false));
    reader.Open(kLumbriskKeyPath);
    // The value exists only under the nested key, not under its parent key path.
    EXPECT_FALSE(reader.ValueExists("Visible"));
}

TEST_F(SettingsStoreTest, TextsSurviveWhateverCharactersTheyHold)
{
    // The names and texts hold line ends, backslashes, "=", a "[" or "#" at line start, an empty
    // name, outer blanks, UTF-8 bytes and empty text, so the file format must escape each of these
    // to read them back byte for byte. The UTF-8 literal is split before "e" so that "e" is not
    // taken into the preceding hex escape.
    const std::pair<const char*, const char*> awkward[] = {
        {"Lines", "first\nsecond\r\nthird"},
        {"Back\\slash", "C:\\x\\"},
        {"a=b", "=c=d="},
        {"[Bracket", "[not a key]"},
        {"#Hash", "# not a comment"},
        {"", "unnamed value"},
        {"Trailing", "  blanks  "},
        {"Utf8", "Gr\xc3\xbc\xc3\x9f"
                 "e"},
        {"Empty", ""},
    };
    {
        TSettingsStore store(SettingsPath());
        store.Open(kResamplingKeyPath);
        for (const auto& [name, text] : awkward)
            store.WriteString(name, text);
        store.Close();
    }
    TSettingsStore reader(SettingsPath());
    reader.Open(kResamplingKeyPath);
    for (const auto& [name, text] : awkward) {
        EXPECT_TRUE(reader.ValueExists(name)) << name;
        // "default" is passed so that a lost value would show as a mismatch; the empty text must
        // read as "", not as "default".
        EXPECT_EQ(reader.ReadString(name, "default"), text) << name;
    }
}

TEST_F(SettingsStoreTest, DamagedFilesReadAsDefaults)
{
    const std::string good = "# Quorvane Lumbrisk settings\n[Software\\Quorvane\\Lumbrisk]\nComprDelay=75\n"
                             "# end of settings\n";
    // The intact text is first shown to parse to ComprDelay=75, so each failure below comes from
    // its damage alone.
    ASSERT_EQ(ParseSettingsText(good).value()["Software\\Quorvane\\Lumbrisk"]["ComprDelay"], "75");
    // For the first case, good.find("75") + 1 keeps the "7" and drops the "5" and everything after
    // it.
    const std::string damaged[] = {
        good.substr(0, good.find("75") + 1),  // cut inside a value: "7" must not be read
        good.substr(0, good.size() - 1),      // cut before the final line end
        "",
        std::string("\0\xff\xfe garbage\n", 12),
        "ComprDelay=75\n# end of settings\n",                                    // value outside any key
        "[Software\\Quorvane\\Lumbrisk]\nComprDelay=7\\5\n# end of settings\n",  // bad escape
        "[Software\\Quorvane\\Lumbrisk\nComprDelay=75\n# end of settings\n",     // open header
    };
    for (const std::string& text : damaged) {
        // Each case overwrites the file and opens a new handle, so no state carries over between
        // cases.
        Folder.WriteFile("Quorvane/Lumbrisk.conf", text);
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        // Every damaged text must give the default 1500, so a damaged file counts as holding no
        // values at all, not the values before the damage.
        EXPECT_EQ(store.ReadInteger("ComprDelay", 1500), 1500) << '"' << text << '"';
    }
}

TEST_F(SettingsStoreTest, SavingOverADamagedFileKeepsACopyOfIt)
{
    // The value is cut and the end marker is missing, so this file reads as damaged.
    const std::string damaged = "[Software\\Quorvane\\Lumbrisk]\nComprDelay=7";
    Folder.WriteFile("Quorvane/Lumbrisk.conf", damaged);
    {
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        // Saving over the damaged file first keeps its bytes unchanged in a copy named with
        // ".corrupt" appended.
        store.WriteInteger("StartCtr", 1);
        store.Close();
    }
    EXPECT_EQ(ReadWholeFile(SettingsPath().string() + ".corrupt"), damaged);
    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    // The file written over the damaged one is itself read back as valid.
    EXPECT_EQ(reader.ReadInteger("StartCtr", 0), 1);
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNeitherReadNorReplaced)
{
    // A folder where the file should be: opening succeeds, reading fails.
    std::filesystem::create_directories(SettingsPath());
    TSettingsStore store(SettingsPath());
    store.Open(kLumbriskKeyPath);
    EXPECT_EQ(store.ReadInteger("ComprDelay", 1500), 1500);
    store.WriteInteger("ComprDelay", 50);
    // The write itself succeeds, and the failure surfaces only when Close saves.
    EXPECT_THROW(store.Close(), ESettingsStore);
    // The folder must still be there after the failed save.
    EXPECT_TRUE(std::filesystem::is_directory(SettingsPath()));
}

// Reading a FIFO blocks until a writer appears, so a store that opened it for reading would hang
// this test instead of failing it.
TEST_F(SettingsStoreTest, AFifoOrDeviceInPlaceOfTheFileIsNeitherWaitedOnNorReplaced)
{
    std::filesystem::create_directories(SettingsPath().parent_path());
    const struct {
        const char* Name;
        void (*Make)(const std::filesystem::path&);
        bool (*StillThere)(const std::filesystem::path&);
    } cases[] = {
        {"link to /dev/null",
         [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/null", path); },
         [](const std::filesystem::path& path) { return std::filesystem::is_symlink(path); }},
        {"FIFO", [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         [](const std::filesystem::path& path) { return std::filesystem::is_fifo(path); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        // std::filesystem::remove deletes the link itself, not /dev/null, and clears the previous
        // case's entry.
        std::filesystem::remove(SettingsPath());
        testCase.Make(SettingsPath());
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        EXPECT_EQ(store.ReadInteger("ComprDelay", 1500), 1500);
        store.WriteInteger("ComprDelay", 50);
        EXPECT_THROW(store.Close(), ESettingsStore);
        // After the failed save the special file must still be there, not replaced by a regular
        // file.
        EXPECT_TRUE(testCase.StillThere(SettingsPath()));
    }
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheWritesForTheNextOne)
{
    // A regular file named Quorvane stands where the settings folder must go, so creating the
    // folder and saving both fail.
    Folder.WriteFile("Quorvane", "a file where the settings folder should be");
    TSettingsStore store(SettingsPath());
    store.Open(kLumbriskKeyPath);
    store.WriteInteger("ComprDelay", 50);
    EXPECT_THROW(store.Flush(), ESettingsStore);
    // After the failed Flush the handle still holds the write, which reads back as 50.
    store.Open(kLumbriskKeyPath);
    EXPECT_EQ(store.ReadInteger("ComprDelay", 1500), 50);

    // Once the blocking file is gone, Close saves the write that was kept.
    std::filesystem::remove(Folder.Path() / "Quorvane");
    store.Close();
    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    EXPECT_EQ(reader.ReadInteger("ComprDelay", 1500), 50);
}

TEST_F(SettingsStoreTest, WritingWithoutAnOpenKeyThrows)
{
    TSettingsStore store(SettingsPath());
    // Writing needs an open key path, but reading without one gives the default rather than
    // throwing.
    EXPECT_THROW(store.WriteInteger("ComprDelay", 1), ESettingsStore);
    EXPECT_EQ(store.ReadInteger("ComprDelay", 9), 9);
}

TEST_F(SettingsStoreTest, TheDestructorSavesWhatWasNotClosed)
{
    {
        TSettingsStore store(SettingsPath());
        store.Open(kLumbriskKeyPath);
        // The handle is never closed, so only its destructor can save this value.
        store.WriteString("OpenDir", "/home/user/Pictures/");
    }
    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    EXPECT_EQ(reader.ReadString("OpenDir"), "/home/user/Pictures/");
}

TEST_F(SettingsStoreTest, TwoHandlesSavingInTurnKeepEachOthersValues)
{
    TSettingsStore first(SettingsPath());
    TSettingsStore second(SettingsPath());
    first.Open(kLumbriskKeyPath);
    second.Open(kLumbriskKeyPath);
    first.WriteInteger("FromFirst", 1);
    second.WriteInteger("FromSecond", 2);
    second.WriteInteger("Shared", 2);
    first.WriteInteger("Shared", 1);
    // Both handles have saved after first was opened, yet first's save keeps FromSecond, so each
    // save must merge with what the file holds at that moment.
    second.Close();
    first.Close();

    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    EXPECT_EQ(reader.ReadInteger("FromFirst", 0), 1);
    EXPECT_EQ(reader.ReadInteger("FromSecond", 0), 2);
    EXPECT_EQ(reader.ReadInteger("Shared", 0), 1);  // the later save wins
}

// Each child saves 40 times, and every one of the 80 values must survive, so a save's read, merge
// and write must not interleave with the other process's.
TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kValuesPerProcess = 40;
    const auto writeValues = [this](const char* stem) {
        for (int index = 0; index < kValuesPerProcess; ++index) {
            TSettingsStore store(SettingsPath());
            store.Open(kLumbriskKeyPath);
            store.WriteInteger(std::string(stem) + std::to_string(index), index);
            store.Close();
        }
    };
    pid_t children[2] = {};
    const char* stems[2] = {"First", "Second"};
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        // The child leaves through _exit to skip the test framework's teardown; any exception
        // becomes status 1, which the parent checks.
        if (children[child] == 0) {
            try {
                writeValues(stems[child]);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TSettingsStore reader(SettingsPath());
    reader.Open(kLumbriskKeyPath);
    for (const char* stem : stems)
        for (int index = 0; index < kValuesPerProcess; ++index)
            EXPECT_EQ(reader.ReadInteger(std::string(stem) + std::to_string(index), -1), index) << stem << index;
}

TEST(SettingsStorePath, FollowsXdgConfigHome)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    // The value is copied, since a later setenv may overwrite the text that getenv returned.
    const std::string saved = savedConfig != nullptr ? savedConfig : "";
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    // With an absolute XDG_CONFIG_HOME, the file is "Quorvane/Lumbrisk.conf" inside it.
    EXPECT_EQ(DefaultSettingsFilePath(), "/somewhere/config/Quorvane/Lumbrisk.conf");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", ::getenv("HOME") != nullptr ? ::getenv("HOME") : "/root", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to ".config" under HOME,
    // which was set just before so that it is defined.
    EXPECT_EQ(DefaultSettingsFilePath(), std::filesystem::path(::getenv("HOME")) / ".config/Quorvane/Lumbrisk.conf");
    // The variable is restored so that later tests in the process see the environment as it was.
    if (savedConfig != nullptr)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace lumbrisk
