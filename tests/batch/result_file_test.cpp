/*
 * Tests WriteResultFile, which writes a result's bytes to a path and can set its modification
 * time. It creates missing folders, and it replaces whatever stands at the path, a file or a
 * symbolic link, with a regular file without touching a link's target. A replaced regular file's
 * permission bits are kept, minus set-ID and sticky bits; a new file gets 0666 under the umask. On
 * failure it throws EFileWrite and leaves neither a changed entry nor a temporary file.
 */
#include "batch/result_file.h"

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "common/atomic_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;

// Views the text's bytes without copying, so the span is valid only while the text lives; the
// literals passed here live for the whole run.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ResultFileTest, CreatesFoldersAndKeepsThePermissionsOfTheReplacedFile)
{
    testing::TScratchFolder folder;
    const std::string path = folder.Folder() + "a/b/result.jpg";
    // The third argument is the modification time to give the file; none is asked for here.
    WriteResultFile(path, Bytes("first"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(path), "first");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const timespec when{1234567890, 0};
    WriteResultFile(path, Bytes("second"), when);
    EXPECT_EQ(ReadWholeFile(path), "second");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_mtim.tv_sec, 1234567890);
    // Only result.jpg is left in a/b, so neither write left a temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() / "a/b"), {}), 1);
}

TEST(ResultFileTest, ResultNeverTakesSetIDOrStickyBitsNorALinksTarget)
{
    testing::TScratchFolder folder;
    // umask can only be read by setting it, so it is set to 0 and restored at once; new files are
    // expected to get 0666 with these bits cleared.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string target = folder.WriteFile("target", "target bytes").string();
    ASSERT_EQ(::chmod(target.c_str(), 06777), 0);
    const struct {
        const char* Label;
        std::function<void(const std::string& result)> Prepare;
        mode_t Expected;
    } cases[] = {
        {"link to a 06777 file", [&](const std::string& result) { std::filesystem::create_symlink(target, result); },
         0666 & ~mask},
        {"dangling link",
         [&](const std::string& result) { std::filesystem::create_symlink(folder.Folder() + "none", result); },
         0666 & ~mask},
        {"regular 06755 file",
         [&](const std::string& result) {
             // WriteFile takes a path relative to the scratch folder, hence only the file name.
             folder.WriteFile(std::filesystem::path(result).filename(), "old");
             ASSERT_EQ(::chmod(result.c_str(), 06755), 0);
         },
         0755},
        {"regular 0644 file",
         [&](const std::string& result) {
             folder.WriteFile(std::filesystem::path(result).filename(), "old");
             ASSERT_EQ(::chmod(result.c_str(), 0644), 0);
         },
         0644},
    };
    for (const auto& testCase : cases) {
        const std::string result = folder.Folder() + "result.jpg";
        testCase.Prepare(result);
        WriteResultFile(result, Bytes("result"), std::nullopt);
        EXPECT_FALSE(std::filesystem::is_symlink(result)) << testCase.Label;
        EXPECT_EQ(ReadWholeFile(result), "result") << testCase.Label;
        struct stat status {};
        // lstat looks at the entry itself, so a link still standing at the path would show up as
        // one rather than as its target.
        ASSERT_EQ(::lstat(result.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, testCase.Expected) << testCase.Label;
        // Removed so that the next case starts with nothing at the path.
        std::filesystem::remove(result);
    }
    // The 06777 target the first case's link pointed to keeps its content and mode.
    EXPECT_EQ(ReadWholeFile(target), "target bytes");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 06777u) << "the link's target is left as it was";
}

TEST(ResultFileTest, EveryNameTheFileSystemTakesCanBeWritten)
{
    // The temporary name has a fixed short length, so names up to 255 bytes still work.
    testing::TScratchFolder folder;
    for (const std::size_t length : {std::size_t{5}, std::size_t{247}, std::size_t{248}, std::size_t{255}}) {
        // length − 4 letters plus ".jpg" give exactly `length` bytes, e.g. 255 becomes 251 letters
        // and the extension.
        const std::string path = folder.Folder() + std::string(length - 4, 'r') + ".jpg";
        WriteResultFile(path, Bytes("result"), std::nullopt);
        EXPECT_EQ(ReadWholeFile(path), "result") << length;
        std::filesystem::remove(path);
    }
    // Every result was removed, so an empty folder shows that no temporary file was left.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(ResultFileTest, FailureLeavesTheOldFileAndNoTemporaryFile)
{
    testing::TScratchFolder folder;
    // A folder where the result should go cannot be replaced by a file.
    std::filesystem::create_directories(folder.Path() / "out/result.jpg");
    folder.WriteFile("out/result.jpg/inside", "kept");
    // A folder stands at the result's path, so the write fails with EFileWrite.
    EXPECT_THROW(WriteResultFile(folder.Folder() + "out/result.jpg", Bytes("new"), std::nullopt), EFileWrite);
    EXPECT_EQ(ReadWholeFile(folder.Path() / "out/result.jpg/inside"), "kept");
    // out still holds only the result.jpg folder: no temporary file stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() / "out"), {}), 1);
}

}  // namespace
}  // namespace lumbrisk
