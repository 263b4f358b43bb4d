// Reading a source file whole: only regular files, never waiting on a FIFO or device, and
// never past the caller's size limit.
#include "imaging/file_bytes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "imaging/formats/picture_reader.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

// Returns the thrown message, or "read" on success, so the tests can compare exact texts for both
// exception kinds.
std::string MessageOfRead(const std::string& file, std::optional<uint64_t> maximumBytes = std::nullopt)
{
    try {
        TFileBytes::Read(file, maximumBytes);
    } catch (const std::exception& error) {  // EPictureTooLarge past the limit, else EPictureRead
        return error.what();
    }
    return "read";
}

TEST(FileBytes, ReadsTheWholeFileUpToTheLimit)
{
    test::TTempFolder folder;
    const std::string file = folder.Path("photo.jpg");
    const std::vector<uint8_t> bytes(100, 0xA5);
    test::WriteBytes(file, bytes);
    // Runs once with no limit and once with a limit equal to the 100-byte size, so a file exactly
    // at the limit is accepted.
    for (const std::optional<uint64_t> limit : {std::optional<uint64_t>(), std::optional<uint64_t>(100)}) {
        const TFileBytes read = TFileBytes::Read(file, limit);
        EXPECT_EQ(std::vector<uint8_t>(read.Bytes().begin(), read.Bytes().end()), bytes);
    }
    // One byte under the size gives a message stating both numbers.
    EXPECT_EQ(MessageOfRead(file, 99),
              "The file " + file + " is too large to process (100 bytes; the limit is 99 bytes)");
}

TEST(FileBytes, AHugeFileIsRefusedBySizeBeforeAnythingIsRead)
{
    test::TTempFolder folder;
    const std::string file = folder.Path("huge.jpg");
    test::WriteBytes(file, std::vector<uint8_t>{0xFF, 0xD8, 0xFF});
    // Sparse: 5 GiB long without taking the space.
    ASSERT_EQ(::truncate(file.c_str(), off_t{5} << 30), 0);
    EXPECT_EQ(MessageOfRead(file, uint64_t{2} << 30),
              "The file " + file + " is too large to process (5368709120 bytes; the limit is 2147483648 bytes)");
}

TEST(FileBytes, FifosDevicesAndFoldersAreNotRead)
{
    test::TTempFolder folder;
    // Opening a FIFO with no writer blocks, so it must be refused as not a regular file.
    ASSERT_EQ(::mkfifo(folder.Path("fifo.jpg").c_str(), 0600), 0);
    // A link to /dev/zero, which would yield bytes without end if read.
    ASSERT_EQ(::symlink("/dev/zero", folder.Path("zero.jpg").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.Path("folder.jpg").c_str(), 0700), 0);
    for (const char* name : {"fifo.jpg", "zero.jpg", "folder.jpg"})
        EXPECT_EQ(MessageOfRead(folder.Path(name)), folder.Path(name) + " is not a regular file");
}

}  // namespace
}  // namespace lumbrisk
