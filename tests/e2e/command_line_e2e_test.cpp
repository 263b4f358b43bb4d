/*
 * End-to-end tests that run the built program's batch mode through the CommandLineE2ETest fixture
 * and compare the log it writes, with CRLF line ends, and the result files. RunBatch is given a
 * file mask, a destination folder and extra switches, while Run takes the whole argument list.
 * Images come from WriteJPEGFile, and other formats come from ImageMagick's convert and mogrify
 * run through std::system. The RunModeE2ETest tests use RunProgram to check exit statuses and
 * which mode program the launcher starts.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "batch/result_file.h"
#include "common/file_enumeration.h"
#include "codec/jpeg_decoder.h"
#include "engine/compression_modes.h"
#include "engine/profile_file.h"
#include "tests/e2e/command_line_fixture.h"

namespace lumbrisk {
namespace {

using testing::CommandLineE2ETest;
using testing::ReadWholeFile;
using testing::RunProgram;
using testing::TScratchFolder;
using testing::WriteJPEGFile;

bool IsJPEG(const std::string& bytes)
{
    // A JPEG starts with FF D8 followed by a marker byte and ends with the FF D9 end marker; more
    // than 4 bytes keeps the two checks apart.
    return bytes.size() > 4 && bytes.rfind("\xFF\xD8\xFF", 0) == 0 && bytes.substr(bytes.size() - 2) == "\xFF\xD9";
}

TEST_F(CommandLineE2ETest, FewerThanFiveArgumentsAreLogged)
{
    // Only the switch, log, profile and mask are given, four in all.
    EXPECT_EQ(Run({"/cmdlineproc", Log, Profile, In + "*.jpg"}), "Not enough actual parameters\r\n");
}

TEST_F(CommandLineE2ETest, NoMatchingFiles)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    // The "*.png" mask matches nothing, although a JPEG is present.
    EXPECT_EQ(RunBatch("*.png", Out), "Error(s):\r\nNo source files found\r\n");
}

TEST_F(CommandLineE2ETest, AllFailedChecksAreReportedTogether)
{
    Profile = Folder.Folder() + "absent.vxp";
    // All failed checks are reported in one log, in this order, and the destination folder is
    // shown with a trailing "/" added.
    EXPECT_EQ(RunBatch("*.jpg", Folder.Folder() + "nowhere"),
              "Error(s):\r\nNo source files found\r\nFile not exists : " + Profile +
                  "\r\nDestination directory not exists : " + Folder.Folder() + "nowhere/\r\n");
}

TEST_F(CommandLineE2ETest, ProfilePathMustNameAVxpFile)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    // The same profile contents under a ".ini" name are refused, so the extension decides, and
    // nothing is written.
    Profile = Folder.WriteFile("profile.ini", ReadWholeFile(Profile)).string();
    EXPECT_EQ(RunBatch("*.jpg", Out), "Error(s):\r\nProfile required\r\n");
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(CommandLineE2ETest, OverwriteIsRefusedWithoutR)
{
    const std::string source = WriteJPEGFile(Folder, "in/a.jpg");
    const std::string before = ReadWholeFile(source);
    // The destination is the source folder itself, and the source must stay unchanged.
    EXPECT_EQ(RunBatch("*.jpg", In),
              "Error(s):\r\nResult images will overwrite source ones. Use /r option to do this\r\n");
    EXPECT_EQ(ReadWholeFile(source), before);
}

TEST_F(CommandLineE2ETest, RReplacesSourcesWithTheirResults)
{
    const std::string source = WriteJPEGFile(Folder, "in/a.jpg", 64, 64);
    const std::string before = ReadWholeFile(source);
    EXPECT_EQ(RunBatch("*.jpg", In, {"/r"}), "OK!\r\n");
    const std::string after = ReadWholeFile(source);
    EXPECT_TRUE(IsJPEG(after));
    EXPECT_NE(after, before);
    // Only one entry is left in the folder, so the result took the source's place and no temporary
    // file remained.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(In), {}), 1) << "no temporary file left";
}

TEST_F(CommandLineE2ETest, NumeralPrefixWithLeadingZeroesFollowsTheListingOrder)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJPEGFile(Folder, std::string("in/") + name);
    std::vector<std::string> listed;
    // ListFiles gives the order in which the batch numbers files, so the file listed first gets 5,
    // padded to three digits as "005".
    ListFiles(listed, In, "*.jpg", false);
    EXPECT_EQ(RunBatch("*.jpg", Out, {"/numprefix=5", "/lz=3"}), "OK!\r\n");
    std::vector<std::string> expected;
    for (std::size_t index = 0; index < listed.size(); ++index)
        expected.push_back("00" + std::to_string(5 + index) + std::filesystem::path(listed[index]).filename().string());
    // The expected names are sorted to compare with OutputNames.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(OutputNames(), expected);
    for (const std::string& name : OutputNames())
        EXPECT_TRUE(IsJPEG(ReadWholeFile(Out + name))) << name;
}

TEST_F(CommandLineE2ETest, SwitchValuesAreLowerCased)
{
    WriteJPEGFile(Folder, "in/Photo.jpg");
    // The prefix value is lower-cased to "web_", while the file name keeps its case; the
    // destination has no trailing "/".
    EXPECT_EQ(RunBatch("*.jpg", Folder.Folder() + "out", {"/TextPrefix=Web_"}), "OK!\r\n");
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"web_Photo.jpg"}));
}

TEST_F(CommandLineE2ETest, DamagedFileAmongGoodOnesIsReportedAndLeavesNoOutput)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    std::string damaged = ReadWholeFile(WriteJPEGFile(Folder, "in/b.jpg", 64, 64));
    // Keeping a third of the bytes makes decoding fail.
    damaged.resize(damaged.size() / 3);
    Folder.WriteFile("in/b.jpg", damaged);
    WriteJPEGFile(Folder, "in/c.jpg");
    const std::string log = RunBatch("*.jpg", Out);
    // The log starts with the failed source and its target in brackets, and ends with a blank
    // line.
    EXPECT_EQ(log.rfind("Error(s):\r\n" + In + "b.jpg  [ --> " + Out + "b.jpg]\r\n", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    // The good files are still processed, and the damaged source is left as it was.
    EXPECT_EQ(ReadWholeFile(In + "b.jpg"), damaged);
}

TEST_F(CommandLineE2ETest, UnreadableProfileIsReportedAsAFailure)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    // "lots" is not a number, so loading the profile fails, the log names the profile path and
    // nothing is written.
    Profile = Folder.WriteFile("bad.vxp", "[ Main ]\r\nLumCompressionLevel=lots\r\n").string();
    const std::string log = RunBatch("*.jpg", Out);
    EXPECT_EQ(log.rfind("Error(s):\r\n" + Profile + "\r\n", 0), 0u) << log;
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(CommandLineE2ETest, ResultKeepsTheSourceDate)
{
    const std::string source = WriteJPEGFile(Folder, "in/a.jpg");
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets the source's access and modification times to 1000000000 seconds, which the result's
    // write time must then match.
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    EXPECT_EQ(RunBatch("*.jpg", Out), "OK!\r\n");
    const auto time = LastWriteTime(Out + "a.jpg");
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->tv_sec, 1000000000);
}

TEST_F(CommandLineE2ETest, OtherFormatsBecomeJPEGFilesWithoutEarlierMetadata)
{
    // A JPEG with a comment is listed first where possible; the PNG after it must not carry it.
    const std::string commented = WriteJPEGFile(Folder, "in/a.jpg");
    // Only a.jpg is given the comment; b.png and c.bmp are made without one.
    ASSERT_EQ(std::system(("mogrify -comment 'secret comment' '" + commented + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 40x30 gradient:red-blue '" + In + "b.png'").c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 40x30 gradient:green-white '" + In + "c.bmp'").c_str()), 0);
    // The profile file is overwritten with the default profile.
    SaveProfileFile(TJPEGImage(), Profile);  // the default profile keeps text comments
    EXPECT_EQ(RunBatch("*", Out), "OK!\r\n");
    // Every result gets the ".jpg" extension, whatever the source format was.
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    for (const char* name : {"b.jpg", "c.jpg"}) {
        const std::string bytes = ReadWholeFile(Out + name);
        EXPECT_TRUE(IsJPEG(bytes)) << name;
        // The comment must not pass from a.jpg into later results, while a.jpg itself keeps it.
        EXPECT_EQ(bytes.find("secret comment"), std::string::npos) << name;
    }
    EXPECT_NE(ReadWholeFile(Out + "a.jpg").find("secret comment"), std::string::npos);
}

TEST_F(CommandLineE2ETest, RotationOfTheProfileTurnsEveryResult)
{
    // Each pass rewrites the source and the profile, so both compression modes start from the same
    // 48x32 image.
    for (uint8_t mode : {uint8_t{cmFree}, uint8_t{cmLossless}}) {
        WriteJPEGFile(Folder, "in/wide.jpg", 48, 32);
        TJPEGImage document;
        document.ChangeSettings()->Profile().CompressionMode = mode;
        document.Modifiers().AddModification(mtRotate, 1, 0, 0, false, false);
        SaveProfileFile(document, Profile);
        EXPECT_EQ(RunBatch("*.jpg", Out, {"/r"}), "OK!\r\n") << int(mode);
        const std::string result = ReadWholeFile(Out + "wide.jpg");
        const TJPEGHeader header =
            ReadJPEGHeader(std::span(reinterpret_cast<const uint8_t*>(result.data()), result.size()));
        // The rotation swaps the sides, so 48x32 becomes 32 wide and 48 high.
        EXPECT_EQ(header.Width, 32) << int(mode);
        EXPECT_EQ(header.Height, 48) << int(mode);
    }
}

TEST_F(CommandLineE2ETest, LosslessModeOnAnotherFormatFailsTheFileWithItsReason)
{
    std::filesystem::create_directories(In);
    ASSERT_EQ(std::system(("convert -size 40x30 gradient:red-blue '" + In + "b.png'").c_str()), 0);
    TJPEGImage document;
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    SaveProfileFile(document, Profile);
    // Lossless mode cannot apply to a PNG source, so that file fails.
    const std::string log = RunBatch("*.png", Out);
    EXPECT_EQ(log.rfind("Error(s):\r\n", 0), 0u) << log;
    // The log must hold the first mode-change text as the reason.
    EXPECT_NE(log.find(std::string(kModeChangeTexts[0])), std::string::npos) << log;
    EXPECT_TRUE(OutputNames().empty());
}

TEST(RunModeE2ETest, EveryModeEndsWithStatusZero)
{
    TScratchFolder folder;
    // With no arguments the program shows usage that mentions /cmdlineproc and ends with status 0.
    const testing::TProgramRun editor = RunProgram(folder, {});
    EXPECT_EQ(editor.ExitStatus, 0);
    EXPECT_NE(editor.Output.find("/cmdlineproc"), std::string::npos) << "usage shows the command-line syntax";
    const testing::TProgramRun uninstall = RunProgram(folder, {"/UNINSTALL"});
    EXPECT_EQ(uninstall.ExitStatus, 0);
    EXPECT_TRUE(uninstall.Output.empty());
    const std::string log = folder.Folder() + "log.txt";
    // The switch matches without letter case, and the batch writes its complaint to the log rather
    // than to the output.
    const testing::TProgramRun batch = RunProgram(folder, {"/CmdLineProc", log});
    EXPECT_EQ(batch.ExitStatus, 0);
    EXPECT_TRUE(batch.Output.empty());
    EXPECT_EQ(ReadWholeFile(log), "Not enough actual parameters\r\n");
    // /cmdlineproc as the second argument does not select the batch, so usage is shown again.
    const testing::TProgramRun second = RunProgram(folder, {"photo.jpg", "/cmdlineproc", log});
    EXPECT_NE(second.Output.find("/cmdlineproc"), std::string::npos) << "only argument 1 selects the batch";
}

TEST(RunModeE2ETest, AProgramWithoutItsModeProgramsBesideItSaysWhichIsMissing)
{
    TScratchFolder folder;
    // A copy of the program on its own, so that no mode program sits beside it.
    const std::string alone = folder.Folder() + "lumbrisk";
    std::filesystem::copy_file(LUMBRISK_PROGRAM, alone);
    const std::string log = folder.Folder() + "log.txt";
    const struct {
        std::vector<std::string> Arguments;
        const char* Missing;
    } cases[] = {
        {{}, "lumbrisk-editor"},
        {{"photo.jpg"}, "lumbrisk-editor"},
        {{"/cmdlineproc", log}, "lumbrisk-batch"},
    };
    for (const auto& c : cases) {
        const testing::TProgramRun run = RunProgram(folder, c.Arguments, alone);
        EXPECT_EQ(run.ExitStatus, 1) << c.Missing;
        // The message names the missing program by its full path in the copy's folder, and the
        // exit status is 1.
        EXPECT_NE(run.Errors.find("Cannot start the program " + folder.Folder() + c.Missing), std::string::npos)
            << run.Errors;
    }
    // The batch never started, so no log was written.
    EXPECT_FALSE(std::filesystem::exists(log));

    // With the batch program beside it, batches run without the editor.
    const std::filesystem::path batchProgram = std::filesystem::path(LUMBRISK_PROGRAM).parent_path() / "lumbrisk-batch";
    // Only the batch program is copied beside the launcher; the editor is still missing.
    std::filesystem::copy_file(batchProgram, folder.Folder() + "lumbrisk-batch");
    const testing::TProgramRun batch = RunProgram(folder, {"/cmdlineproc", log}, alone);
    EXPECT_EQ(batch.ExitStatus, 0);
    EXPECT_EQ(ReadWholeFile(log), "Not enough actual parameters\r\n");
}

}  // namespace
}  // namespace lumbrisk
