// Helpers that work on the disk: stored names, temporary files, enumeration, opening regular
// files and atomic replacement, each on a scratch folder built by the test.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <set>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/file_enumeration.h"
#include "common/path_names.h"
#include "common/regular_file.h"
#include "common/stored_names.h"
#include "common/temp_files.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

// LongPathName gives each existing component its stored name, keeps components that do not exist
// as they were given, and returns "" and "/" unchanged.
TEST(StoredNames, ExistingComponentsKeepTheirStoredNamesOthersStayAsGiven)
{
    TScratchFolder folder;
    folder.WriteFile("Photos/Summer/IMG_1.JPG", "x");
    // The two names differ only in letter case, so both exist here, and the lower-case request
    // must find its own file rather than the other.
    folder.WriteFile("Photos/Summer/img_1.jpg", "y");
    const std::string root = folder.Folder();
    const struct {
        std::string Path;
        std::string Expected;
    } cases[] = {
        {root + "Photos/Summer/IMG_1.JPG", root + "Photos/Summer/IMG_1.JPG"},
        {root + "Photos/Summer/img_1.jpg", root + "Photos/Summer/img_1.jpg"},  // exact name first
        {root + "Photos/Winter/new.jpg", root + "Photos/Winter/new.jpg"},
        {root + "Photos//Summer/", root + "Photos//Summer/"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(LongPathName(testCase.Path), testCase.Expected) << testCase.Path;
}

// ExistingFileLongName gives the path only for an existing file, and "" for a missing file or a
// folder.
TEST(StoredNames, ExistingFileLongNameOnlyForFiles)
{
    TScratchFolder folder;
    folder.WriteFile("a/Hidden.jpg", "x");
    ::chmod((folder.Path() / "a/Hidden.jpg").c_str(), 0400);
    EXPECT_EQ(ExistingFileLongName(folder.Folder() + "a/Hidden.jpg"), folder.Folder() + "a/Hidden.jpg");
    EXPECT_EQ(ExistingFileLongName(folder.Folder() + "a/missing.jpg"), "");
    EXPECT_EQ(ExistingFileLongName(folder.Folder() + "a"), "");
}

// Points TMPDIR at the scratch folder for each test and afterwards puts the previous value back,
// or unsets it when there was none.
class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value getenv returns can be invalidated by setenv, so it is copied into a string
        // before TMPDIR is changed.
        const char* saved = std::getenv("TMPDIR");
        SavedTmpDir = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("TMPDIR", Folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (SavedTmpDir)
            ::setenv("TMPDIR", SavedTmpDir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    TScratchFolder Folder;
    std::optional<std::string> SavedTmpDir;
};

TEST_F(TempFilesTest, TempFolderFollowsTmpDir)
{
    // TempFolder gives TMPDIR with a trailing separator.
    EXPECT_EQ(TempFolder(), Folder.Folder());
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST_F(TempFilesTest, NewNamesAreUniqueAndCreatedPrivately)
{
    std::set<std::string> names;
    for (int index = 0; index < 50; ++index) {
        // Even indexes use the plain name, odd ones the ".eml" form, so both are checked for
        // uniqueness against each other.
        const std::string name = index % 2 == 0 ? NewTempFileName() : NewTempFileNameWithExt(".eml");
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(name.rfind(Folder.Folder() + "KTX", 0), 0u) << name;
        struct stat status {};
        ASSERT_EQ(::stat(name.c_str(), &status), 0) << name;
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_size, 0);
        // No group or other bits: the file is created private.
        EXPECT_EQ(status.st_mode & 0077, 0u) << "readable by others: " << name;
        if (index % 2 == 1) {
            EXPECT_EQ(name.substr(name.size() - 4), ".eml");
        }
    }
    // Only the returned files exist: no extension-less leftovers.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 50);
}

TEST_F(TempFilesTest, AMissingTempFolderIsAnError)
{
    ::setenv("TMPDIR", (Folder.Path() / "missing").c_str(), 1);
    // A TMPDIR folder that does not exist makes both forms throw ETempFile.
    EXPECT_THROW(NewTempFileName(), ETempFile);
    EXPECT_THROW(NewTempFileNameWithExt("/x"), ETempFile);
}

// The cases show the pattern: ".lbk-", exactly six letters or digits, then ".tmp" in lower case;
// five or seven characters, a missing dot, "!" or "TMP" all fail.
TEST(OwnTemporaryFiles, OnlyTheShortFixedPatternIsOurs)
{
    const struct {
        const char* Name;
        bool Expected;
    } cases[] = {
        {".lbk-a1B2c3.tmp", true},    {".lbk-a1B2c.tmp", false},  {".lbk-a1B2c34.tmp", false},
        {".lbk-a1B2c3.tmpx", false},  {"lbk-a1B2c3.tmp", false},  {".lbk-a1B2c!.tmp", false},
        {".photo.jpg.AbC123", false}, {".lbk-a1B2c3.TMP", false}, {"", false},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(IsOwnTemporaryFileName(testCase.Name), testCase.Expected) << testCase.Name;
}

TEST(OwnTemporaryFiles, NewFilesArePrivateLockedAndNamedByThePattern)
{
    TScratchFolder folder;
    // The folder is given once without and once with a trailing separator; both must give a path
    // inside it.
    for (const std::string& where : {folder.Path().string(), folder.Folder()}) {
        const TOwnTemporaryFile file = CreateOwnTemporaryFile(where);
        ASSERT_GE(file.Descriptor, 0);
        EXPECT_EQ(file.Path.rfind(folder.Folder(), 0), 0u) << file.Path;
        EXPECT_TRUE(IsOwnTemporaryFileName(std::string(FileNamePart(file.Path)))) << file.Path;
        struct stat status {};
        ASSERT_EQ(::fstat(file.Descriptor, &status), 0);
        EXPECT_EQ(status.st_mode & 0077, 0u);
        // Another open description of the file cannot take the lock while the writer holds it.
        const int other = ::open(file.Path.c_str(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB makes a held lock fail at once instead of blocking the test.
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
        ::close(file.Descriptor);
    }
    EXPECT_THROW(CreateOwnTemporaryFile(folder.Folder() + "missing"), ETempFile);
}

TEST(OwnTemporaryFiles, StaleRemovalTakesOnlyOurUnlockedFilesFromBeforeTheRun)
{
    TScratchFolder folder;
    // runStart is one minute ago and anHourAgo lies before it, so aged files count as older than
    // the run.
    const auto runStart = std::chrono::system_clock::now() - std::chrono::minutes(1);
    const timespec anHourAgo{::time(nullptr) - 3600, 0};
    const auto makeOld = [&](const std::filesystem::path& path) {
        const timespec times[2] = {anHourAgo, anHourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    makeOld(folder.WriteFile(".lbk-Stale1.tmp", "left by a killed run"));
    folder.WriteFile(".lbk-Fresh1.tmp", "written since the run started");
    makeOld(folder.WriteFile(".photo.jpg.AbC123", "not our pattern"));
    makeOld(folder.WriteFile("sub/.lbk-InSub1.tmp", "another folder"));
    makeOld(folder.WriteFile("target.jpg", "x"));
    std::filesystem::create_symlink(folder.Path() / "target.jpg", folder.Path() / ".lbk-Link01.tmp");
    makeOld(folder.Path() / ".lbk-Link01.tmp");
    const TOwnTemporaryFile writing = CreateOwnTemporaryFile(folder.Folder());  // a live writer's file
    makeOld(writing.Path);

    RemoveStaleTemporaryFiles(folder.Folder(), runStart);

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        left.insert(entry.path().lexically_relative(folder.Path()).string());
    // Only .lbk-Stale1.tmp goes: Fresh1 is newer than the run, .photo does not match the pattern,
    // sub is not searched, the link with our name is kept, and the live writer's file is locked.
    EXPECT_EQ(left, (std::set<std::string>{".lbk-Fresh1.tmp", ".photo.jpg.AbC123", "sub", "sub/.lbk-InSub1.tmp",
                                           "target.jpg", ".lbk-Link01.tmp", std::string(FileNamePart(writing.Path))}));
    ::close(writing.Descriptor);
}

// TRegularFile::OpenForReading opens regular files, directly or through a link, and throws
// EFileOpen for anything else or a missing path.
TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits)
{
    TScratchFolder folder;
    folder.WriteFile("photo.jpg", "12345");
    std::filesystem::create_symlink(folder.Path() / "photo.jpg", folder.Path() / "link.jpg");
    ASSERT_EQ(::mkfifo((folder.Path() / "fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder.Path() / "device.jpg");
    std::filesystem::create_directory(folder.Path() / "folder.jpg");
    for (const char* name : {"photo.jpg", "link.jpg"}) {
        const TRegularFile file = TRegularFile::OpenForReading(folder.Folder() + name);
        EXPECT_EQ(file.Status().st_size, 5) << name;
        // The descriptor handed back has O_NONBLOCK clear, so reads on it behave normally.
        EXPECT_EQ(::fcntl(file.Descriptor(), F_GETFL) & O_NONBLOCK, 0) << name;
        char bytes[8] = {};
        EXPECT_EQ(::read(file.Descriptor(), bytes, sizeof bytes), 5) << name;
    }
    for (const char* name : {"fifo.jpg", "device.jpg", "folder.jpg"}) {
        const std::string path = folder.Folder() + name;
        try {
            TRegularFile::OpenForReading(path);
            ADD_FAILURE() << name << " opened";
        } catch (const EFileOpen& error) {
            // Non-regular entries are rejected with this message and a SystemError of 0.
            EXPECT_EQ(error.what(), path + " is not a regular file");
            EXPECT_EQ(error.SystemError(), 0);
        }
    }
    try {
        TRegularFile::OpenForReading(folder.Folder() + "missing.jpg");
        ADD_FAILURE() << "a missing file opened";
    } catch (const EFileOpen& error) {
        // A missing file reports the system's ENOENT, and its message starts with the path.
        EXPECT_EQ(error.SystemError(), ENOENT);
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file " + folder.Folder() + "missing.jpg: ", 0), 0u);
    }
}

TEST(AtomicFile, AnyLegalNameCanBeWrittenAndKeepsItsPermissions)
{
    TScratchFolder folder;
    // One byte up to 255 bytes, so a long name still leaves room for whatever temporary name the
    // write uses.
    for (const std::size_t length : {std::size_t{1}, std::size_t{248}, std::size_t{255}}) {
        const std::filesystem::path path = folder.Path() / std::string(length, 'n');
        WriteFileAtomically(path, "first");
        EXPECT_EQ(testing::ReadWholeFile(path), "first") << length;
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        WriteFileAtomically(path, "second");
        EXPECT_EQ(testing::ReadWholeFile(path), "second") << length;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The 0640 set between the writes survives the second, atomic replacement.
        EXPECT_EQ(status.st_mode & 07777, 0640u) << length;
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "a temporary file was left behind";
}

// ReplacementPermissions keeps the replaced entry's 0777 bits when it was a regular file and
// otherwise gives the created mode; for example S_IFREG | 07777 becomes 0777, and a link or fifo
// gives 0640.
TEST(AtomicFile, ReplacementKeepsAtMostTheReplacedRegularFilesPermissionBits)
{
    constexpr mode_t kCreated = 0640;
    const struct {
        const char* Label;
        std::optional<mode_t> Replaced;
        mode_t Expected;
    } cases[] = {
        {"nothing there", std::nullopt, kCreated},
        {"ordinary file", S_IFREG | 0644, 0644},
        {"owner only", S_IFREG | 0600, 0600},
        {"world-writable file stays so", S_IFREG | 0666, 0666},
        {"set-user-ID and set-group-ID dropped", S_IFREG | 06755, 0755},
        {"sticky dropped", S_IFREG | 01644, 0644},
        {"all bits", S_IFREG | 07777, 0777},
        {"symbolic link: its own bits mean nothing", S_IFLNK | 0777, kCreated},
        {"fifo", S_IFIFO | 0666, kCreated},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ReplacementPermissions(testCase.Replaced, kCreated), testCase.Expected) << testCase.Label;
}

TEST(AtomicFile, FileWrittenWhereALinkStandsReplacesTheLinkAndNeverTakesItsTargetsMode)
{
    TScratchFolder folder;
    const std::filesystem::path target = folder.WriteFile("target", "kept");
    ASSERT_EQ(::chmod(target.c_str(), 06777), 0);
    const std::filesystem::path link = folder.Path() / "profile.vxp";
    std::filesystem::create_symlink(target, link);
    // umask is read by setting it and restoring it; the file made in place of the link must get
    // 0666 under it, not the target's mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);

    WriteFileAtomically(link, "written");
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing::ReadWholeFile(link), "written");
    struct stat status {};
    ASSERT_EQ(::stat(link.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask);
    // Neither the content nor the 06777 mode of the link's target changes.
    EXPECT_EQ(testing::ReadWholeFile(target), "kept");
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 06777u);
}

TEST(AtomicFile, AnAbandonedWriteLeavesNeitherTheResultNorATemporaryFile)
{
    TScratchFolder folder;
    {
        // The TPendingFile is destroyed without being finished, so neither the result nor its
        // temporary file may remain.
        TPendingFile file(folder.Path() / "result.jpg");
        file.Write("half");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    // A missing folder makes the constructor throw EFileWrite.
    EXPECT_THROW(TPendingFile(folder.Path() / "missing" / "result.jpg"), EFileWrite);
}

// MatchesFileMask ignores letter case, lets '*' match nothing, lets "*.*" match a name without a
// dot, lets '?' take the two escaped bytes as one character, and needs backtracking for "abcabd"
// against "*abd"; an empty mask matches nothing.
TEST(FileMask, WildcardsAndLetterCase)
{
    const struct {
        const char* Name;
        const char* Mask;
        bool Expected;
    } cases[] = {
        {"IMG_0001.JPG", "*.jpg", true},
        {"a.jpeg", "*.jpg", false},
        {"a.jpg.png", "*.jpg", false},
        {"noext", "*.*", true},
        {"noext", "*", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"\xc3\xa4.jpg", "?.jpg", true},
        {"abcabd", "*abd", true},
        {"", "*", true},
        {"x", "", false},
        {"a*b", "a*b", true},
        {".hidden", "*", true},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(MatchesFileMask(testCase.Name, testCase.Mask), testCase.Expected)
            << testCase.Name << " ~ " << testCase.Mask;
}

// FilterPatterns takes the pattern half of the pair at a 1-based index, split on ';' with spaces
// dropped; a pair without a pattern half and index 0 give nothing.
TEST(FileEnumeration, FilterPatternsOfTheChosenPair)
{
    const char* filter = "Pictures|*.jpg; *.png|All files|*|Broken";
    EXPECT_EQ(FilterPatterns(filter, 1), (std::vector<std::string>{"*.jpg", "*.png"}));
    EXPECT_EQ(FilterPatterns(filter, 2), (std::vector<std::string>{"*"}));
    EXPECT_TRUE(FilterPatterns(filter, 3).empty());
    EXPECT_TRUE(FilterPatterns(filter, 0).empty());
}

class FileEnumerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"top.jpg", "top.png", ".hidden.jpg", "notes.txt", "sub/b/deep.jpg", "sub/mid.jpg",
                                 "sub/mid.png", ".secret/inside.jpg", "other/o.JPG"})
            Folder.WriteFile(name, "x");
        // A folder link and a file link, to show which of them listing follows.
        std::filesystem::create_directory_symlink(Folder.Path() / "sub", Folder.Path() / "link-to-sub");
        std::filesystem::create_symlink(Folder.Path() / "top.jpg", Folder.Path() / "link.jpg");
    }
    std::string Path(const char* relative) const { return Folder.Folder() + relative; }

    TScratchFolder Folder;
};

// Without recursion only the top folder is read: hidden files and the file link are listed,
// folders are not; sorted because the listing order is not fixed.
TEST_F(FileEnumerationTest, ListsHiddenFilesAndSkipsFolders)
{
    std::vector<std::string> list;
    ListFiles(list, Folder.Path().string(), "*.jpg", false);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::string>{Path(".hidden.jpg"), Path("link.jpg"), Path("top.jpg")}));
}

TEST_F(FileEnumerationTest, RecursionIsDepthFirstAfterEachFoldersOwnFiles)
{
    std::vector<std::string> list;
    ListFiles(list, Folder.Folder(), "*.jpg", true);
    const auto position = [&list](const std::string& path) {
        return std::find(list.begin(), list.end(), path) - list.begin();
    };
    // Six: .secret is hidden and link-to-sub is a link, so neither is entered, while o.JPG matches
    // "*.jpg" despite its case.
    ASSERT_EQ(list.size(), 6u);  // hidden folder and folder link not entered
    for (const char* expected : {"top.jpg", ".hidden.jpg", "link.jpg", "sub/mid.jpg", "sub/b/deep.jpg", "other/o.JPG"})
        EXPECT_LT(position(Path(expected)), 6) << expected;
    // Every file of a folder comes before anything of its subfolders, and a subfolder's tree
    // is finished before the next subfolder starts.
    EXPECT_LT(position(Path("top.jpg")), position(Path("sub/mid.jpg")));
    EXPECT_LT(position(Path("sub/mid.jpg")), position(Path("sub/b/deep.jpg")));
    const auto deep = position(Path("sub/b/deep.jpg"));
    const auto other = position(Path("other/o.JPG"));
    const auto mid = position(Path("sub/mid.jpg"));
    // Either other/ comes wholly before the sub tree or wholly after deep.jpg, its last file.
    EXPECT_TRUE(other < mid || other > deep) << "the other folder interrupted the sub tree";
}

TEST_F(FileEnumerationTest, FilterListsEachPatternInTurn)
{
    std::vector<std::string> list{"already there"};
    // The patterns are listed one after another and appended: "*.png" gives top.png, "*.jpg" gives
    // top, .hidden and link, "top.*" gives the two top files again, so 1 + 1 + 3 + 2 entries.
    ListFilesByFilter(list, Folder.Folder(), "Pictures|*.png;*.jpg;top.*", false, 1);
    ASSERT_EQ(list.size(), 1u + 1u + 3u + 2u);
    EXPECT_EQ(list[0], "already there");
    EXPECT_EQ(list[1], Path("top.png"));
    for (std::size_t index = 2; index < 5; ++index)
        EXPECT_EQ(list[index].substr(list[index].size() - 4), ".jpg") << list[index];
    std::vector<std::string> tops(list.begin() + 5, list.end());
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, (std::vector<std::string>{Path("top.jpg"), Path("top.png")}));  // listed twice overall
}

TEST_F(FileEnumerationTest, OurOwnTemporaryFilesAreNeverListed)
{
    Folder.WriteFile(".lbk-Ab12Cd.tmp", "a result a killed run left half-written");
    Folder.WriteFile("sub/.lbk-Zz99Yy.tmp", "x");
    // "notours" has seven characters, so this name is not ours and is listed.
    Folder.WriteFile(".lbk-notours.tmp", "x");
    std::vector<std::string> list;
    ListFiles(list, Folder.Folder(), "*", true);
    EXPECT_EQ(std::count(list.begin(), list.end(), Path(".lbk-notours.tmp")), 1);
    for (const std::string& path : list)
        EXPECT_FALSE(IsOwnTemporaryFileName(std::string(FileNamePart(path)))) << path;
    // The fixture's nine listed entries (link.jpg included, nothing under .secret or link-to-sub)
    // plus .lbk-notours.tmp give 10.
    EXPECT_EQ(list.size(), 10u);
}

TEST(FileEnumeration, AMissingFolderAddsNothing)
{
    std::vector<std::string> list;
    // A folder that does not exist adds nothing and throws nothing.
    ListFiles(list, "/nonexistent-folder-for-lumbrisk", "*", true);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace lumbrisk
