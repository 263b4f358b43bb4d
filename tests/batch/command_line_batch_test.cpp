/*
 * Tests the command-line batch. ParseCommandLineSwitches reads /-switches into values and
 * messages. CommandLineBatchOptions turns the positional arguments (program, /cmdlineproc, log
 * path, profile, source mask, destination) and the switches into batch options.
 * CommandLineNamingMessages checks the prefix and suffix text. RunCommandLineBatch runs it all
 * with fake file steps and writes a log whose lines end in CR LF. Each run's log is read back to
 * see what was refused, in which order, and which files came out.
 */
#include "batch/command_line_batch.h"

#include <gtest/gtest.h>

#include "common/file_enumeration.h"

#include "tests/batch/batch_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

TEST(CommandLineSwitchesTest, SwitchesAreLowerCasedAndReadToTheFirstEmptyArgument)
{
    // Switch names match in any case and values are lowercased too. The empty argument ends the
    // reading, so /r and /lz=x after it are ignored and give no message.
    const std::vector<std::string> arguments = {"/TextPrefix=Web_", "/NOFN", "/numsuffix=12X", "", "/r", "/lz=x"};
    const TCommandLineSwitches switches = ParseCommandLineSwitches(arguments);
    EXPECT_TRUE(switches.TextPrefixGiven);
    EXPECT_EQ(switches.TextPrefix, "web_");
    EXPECT_TRUE(switches.NoFileName);
    EXPECT_TRUE(switches.NumberSuffixGiven);
    EXPECT_EQ(switches.NumberSuffix, 0) << "not a decimal integer";
    // The message quotes the value as lowercased, here 12x.
    EXPECT_EQ(switches.NumberMessages,
              std::vector<std::string>{"/numsuffix needs a whole number from -2147483648 to 2147483647 : 12x"});
    EXPECT_FALSE(switches.ReplaceSources) << "after the empty argument";
}

TEST(CommandLineSwitchesTest, ValueIsAfterTheFirstEqualsOfTheFirstMatchingArgument)
{
    // Only the first /textsuffix counts, and its value keeps any later equals sign. A bare /lz
    // counts as given with 0, while unknown switches and /rr are ignored.
    const std::vector<std::string> arguments = {"/textsuffix=a=b", "/textsuffix=c", "/lz",
                                                "/numprefix=-3",   "/unknown=1",    "/rr"};
    const TCommandLineSwitches switches = ParseCommandLineSwitches(arguments);
    EXPECT_EQ(switches.TextSuffix, "a=b");
    EXPECT_TRUE(switches.LeadingZeroesGiven);
    EXPECT_EQ(switches.LeadingZeroes, 0);
    EXPECT_EQ(switches.NumberPrefix, -3);
    EXPECT_FALSE(switches.ReplaceSources) << "/rr is not /r";
}

TEST(CommandLineSwitchesTest, NumberValuesThatAreNoNumbersInRangeGiveAMessageEach)
{
    const std::string range = " needs a whole number from -2147483648 to 2147483647 : ";
    // A value must be a plain decimal integer in the int32 range: no spaces, no hex prefix and no
    // exponent, though a leading + is allowed. Control characters in the quoted value come out
    // escaped, tab as \x09. Messages follow a fixed order, /numprefix then /numsuffix then /lz,
    // whatever order the switches were given in.
    const struct {
        std::vector<std::string> Switches;
        std::vector<std::string> Messages;
    } cases[] = {
        {{"/numsuffix=99999999999"}, {"/numsuffix" + range + "99999999999"}},
        {{"/numsuffix=2147483648"}, {"/numsuffix" + range + "2147483648"}},
        {{"/numprefix=-2147483649"}, {"/numprefix" + range + "-2147483649"}},
        {{"/numprefix=abc"}, {"/numprefix" + range + "abc"}},
        {{"/numprefix=0X10"}, {"/numprefix" + range + "0x10"}},
        {{"/lz= 8"}, {"/lz" + range + " 8"}},
        {{"/lz=8 "}, {"/lz" + range + "8 "}},
        {{"/lz=\t8"}, {"/lz" + range + "\\x098"}},
        {{"/lz=3", "/numsuffix=--1", "/numprefix=1e3"}, {"/numprefix" + range + "1e3", "/numsuffix" + range + "--1"}},
        // Numbers in range, and bare switches, are no error.
        {{"/numprefix=2147483647", "/numsuffix=-2147483648", "/lz=+8"}, {}},
        {{"/numprefix", "/numsuffix", "/lz"}, {}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ParseCommandLineSwitches(testCase.Switches).NumberMessages, testCase.Messages)
            << testCase.Switches.front();
}

TEST(CommandLineSwitchesTest, NumeralFormBeatsTextualForm)
{
    // Positional arguments come first, then switches. The mask's folder becomes SrcFolder, and a
    // slash is added to the destination.
    const std::vector<std::string> arguments = {"lumbrisk",      "/cmdlineproc", "/log",          "/p.vxp",
                                                "/in/*.jpg",     "/out",         "/textprefix=x", "/numprefix=5",
                                                "/textsuffix=s", "/lz=3"};
    const TBatchProcOptions options = CommandLineBatchOptions(arguments);
    EXPECT_EQ(options.SrcFolder, "/in/");
    EXPECT_EQ(options.DestFolder, "/out/");
    EXPECT_EQ(options.ProfileFile, "/p.vxp");
    // Without /nofn, the original name stays in the result's name.
    EXPECT_TRUE(options.FNContOrig);
    // A number switch wins over the matching text switch, so /numprefix=5 beats /textprefix=x.
    // /textsuffix=s stands alone and gives a text suffix.
    EXPECT_EQ(options.FNPrefType, nkNumber);
    EXPECT_EQ(options.FNPrefInitN, 5);
    EXPECT_EQ(options.FNSufType, nkText);
    EXPECT_EQ(options.FNSuffix, "s");
    EXPECT_TRUE(options.FNLeadZeroes);
    EXPECT_EQ(options.FNLeadZeroesN, 3);
    EXPECT_EQ(options.UIMode, 0);
    EXPECT_FALSE(options.Upload);
}

TEST(CommandLineSwitchesTest, PrefixOrSuffixTextWithASeparatorIsRefused)
{
    // A "/" in prefix or suffix text is refused, with control characters escaped in the message.
    // ".." with no separator passes, and text overridden by a number switch is not checked.
    const struct {
        std::vector<std::string> Switches;
        std::vector<std::string> Messages;
    } cases[] = {
        {{"/textprefix=../x"}, {"File name prefix must not contain \"/\" : ../x"}},
        {{"/textsuffix=/../../y"}, {"File name suffix must not contain \"/\" : /../../y"}},
        {{"/textprefix=a/", "/textsuffix=/\n"},
         {"File name prefix must not contain \"/\" : a/", "File name suffix must not contain \"/\" : /\\n"}},
        {{"/textprefix=..", "/textsuffix=.."}, {}},
        {{"/numprefix=1", "/textprefix=../x", "/numsuffix=2", "/textsuffix=/"}, {}},
    };
    for (const auto& testCase : cases) {
        std::vector<std::string> arguments = {"lumbrisk", "/cmdlineproc", "/log", "/p.vxp", "/in/*.jpg", "/out"};
        arguments.insert(arguments.end(), testCase.Switches.begin(), testCase.Switches.end());
        EXPECT_EQ(CommandLineNamingMessages(CommandLineBatchOptions(arguments)), testCase.Messages)
            << testCase.Switches.front();
    }
}

TEST(CommandLineLogTest, LinesEndWithCarriageReturnAndLineFeed)
{
    // An empty run logs OK!. Otherwise the log has a heading and the general errors, then each
    // file entry, which carries its own CR LF and gets one more as the blank line after it.
    EXPECT_EQ(CommandLineLogText({}, {}), "OK!\r\n");
    EXPECT_EQ(CommandLineLogText({"No source files found", "Profile required"}, {}),
              "Error(s):\r\nNo source files found\r\nProfile required\r\n");
    EXPECT_EQ(CommandLineLogText({}, {"a  [ --> b]\r\nbad\r\n"}), "Error(s):\r\na  [ --> b]\r\nbad\r\n\r\n");
}

class CommandLineBatchTest : public ::testing::Test {
protected:
    TScratchFolder Folder;
    testing::TFakeFileSteps Steps;
    // Member initializers run in declaration order, so Folder exists before the profile is written
    // into it.
    std::string Profile = testing::WriteProfile(Folder, "web.vxp");
    std::string Log = Folder.Folder() + "log.txt";

    // Lays out the positional arguments under the scratch folder, with an empty destination
    // staying empty. Then it runs the batch against a settings file in the folder and returns the
    // log text.
    std::string Run(std::vector<std::string> switches, const std::string& mask = "in/*.jpg",
                    const std::string& destination = "out")
    {
        std::vector<std::string> arguments = {
            "lumbrisk", "/cmdlineproc",         Log,
            Profile,    Folder.Folder() + mask, destination.empty() ? "" : Folder.Folder() + destination};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        TSettingsStore store(Folder.Path() / "settings.conf");
        RunCommandLineBatch(arguments, Steps, store);
        return ReadWholeFile(Log);
    }
};

TEST_F(CommandLineBatchTest, NumbersAdvanceInListingOrder)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Folder.WriteFile(std::string("in/") + name, "JPEG");
    std::filesystem::create_directory(Folder.Path() / "out");
    // Numbers start at 5 and are padded to three digits in front of the original name.
    EXPECT_EQ(Run({"/numprefix=5", "/lz=3"}), "OK!\r\n");
    ASSERT_EQ(Steps.Loaded.size(), 3u);
    // The listing order, as the run enumerates the folder (the workers may read in another).
    std::vector<std::string> listed;
    ListFiles(listed, Folder.Folder() + "in/", "*.jpg", false);
    ASSERT_EQ(listed.size(), 3u);
    // The number rises by one per listed file: 005, 006, 007.
    int32_t number = 5;
    for (const std::string& source : listed) {
        const std::string expected =
            "00" + std::to_string(number++) + std::filesystem::path(source).filename().string();
        EXPECT_TRUE(std::filesystem::exists(Folder.Path() / "out" / expected)) << expected;
    }
}

TEST_F(CommandLineBatchTest, FailedFilesAreLoggedWithAnEmptyLineAfterEach)
{
    Folder.WriteFile("in/bad.jpg", "garbage");
    std::filesystem::create_directory(Folder.Path() / "out");
    const std::string in = Folder.Folder() + "in/bad.jpg";
    // A file entry names the source and, in brackets, its destination, then the step's error text
    // and a blank line.
    EXPECT_EQ(Run({}),
              "Error(s):\r\n" + in + "  [ --> " + Folder.Folder() + "out/bad.jpg]\r\nUnknown picture format\r\n\r\n");
}

TEST_F(CommandLineBatchTest, APrefixHoldingLineBreaksLeavesTheLogsOwnLinesAlone)
{
    Folder.WriteFile("in/a.jpg", "garbage");
    Folder.WriteFile("in/b.jpg", "garbage");
    std::filesystem::create_directory(Folder.Path() / "out");
    std::vector<std::string> listed;
    ListFiles(listed, Folder.Folder() + "in/", "*.jpg", false);
    ASSERT_EQ(listed.size(), 2u);
    const struct {
        std::string Prefix;
        std::string Escaped;
    } cases[] = {
        {"\r", "\\r"},
        {"\n", "\\n"},
        {"\r\n", "\\r\\n"},
        {"]\r\nunknown picture format\r\n", "]\\r\\nunknown picture format\\r\\n"},
    };
    // Line breaks in the prefix are escaped where the destination name appears in the log, so the
    // log's own line breaks stay the only real ones. The garbage files fail to load, so each file
    // gets an entry.
    for (const auto& testCase : cases) {
        std::string expected = "Error(s):\r\n";
        for (const std::string& source : listed)
            expected += source + "  [ --> " + Folder.Folder() + "out/" + testCase.Escaped +
                        std::filesystem::path(source).filename().string() + "]\r\nUnknown picture format\r\n\r\n";
        EXPECT_EQ(Run({"/textprefix=" + testCase.Prefix}), expected) << testCase.Escaped;
    }
}

TEST_F(CommandLineBatchTest, NumberSwitchesThatAreNoNumbersStopTheRun)
{
    Folder.WriteFile("in/a.jpg", "JPEG");
    std::filesystem::create_directory(Folder.Path() / "out");
    const std::string range = " needs a whole number from -2147483648 to 2147483647 : ";
    const struct {
        std::vector<std::string> Switches;
        std::string Log;
    } cases[] = {
        {{"/numsuffix=99999999999"}, "Error(s):\r\n/numsuffix" + range + "99999999999\r\n"},
        {{"/numprefix=abc", "/textsuffix=/"},
         "Error(s):\r\nFile name suffix must not contain \"/\" : /\r\n/numprefix" + range + "abc\r\n"},
        {{"/lz=0x10", "/numsuffix= 8"}, "Error(s):\r\n/numsuffix" + range + " 8\r\n/lz" + range + "0x10\r\n"},
    };
    for (const auto& testCase : cases) {
        // Any bad number stops the run before a file is loaded or written. Separator messages come
        // before number messages.
        EXPECT_EQ(Run(testCase.Switches), testCase.Log) << testCase.Switches.front();
        EXPECT_TRUE(Steps.Loaded.empty());
        EXPECT_TRUE(std::filesystem::is_empty(Folder.Path() / "out"));
    }
}

TEST_F(CommandLineBatchTest, SourcesAreReplacedOnlyWithR)
{
    const std::string source = Folder.WriteFile("in/a.jpg", "JPEG").string();
    // Using the same folder as source and destination is refused unless /r is given, here matched
    // in any case as /R, which writes the result over the source.
    EXPECT_EQ(Run({}, "in/*.jpg", "in"),
              "Error(s):\r\nResult images will overwrite source ones. Use /r option to do this\r\n");
    EXPECT_TRUE(Steps.Loaded.empty());
    EXPECT_EQ(ReadWholeFile(source), "JPEG");
    EXPECT_EQ(Run({"/R"}, "in/*.jpg", "in"), "OK!\r\n");
    EXPECT_EQ(ReadWholeFile(source), "RESULT:JPEG");
}

TEST_F(CommandLineBatchTest, ChecksAreCollectedInOrder)
{
    Profile = Folder.Folder() + "missing.vxp";
    // Every check runs and reports in order: source files, profile, destination. The missing
    // profile is named in full, and the destination gets its trailing slash.
    EXPECT_EQ(Run({}, "in/*.jpg", "nowhere"), "Error(s):\r\nNo source files found\r\nFile not exists : " + Profile +
                                                  "\r\nDestination directory not exists : " + Folder.Folder() +
                                                  "nowhere/\r\n");
}

TEST_F(CommandLineBatchTest, SeparatorChecksFollowTheDestinationCheck)
{
    // Separator messages follow the destination check, prefix before suffix, whatever order the
    // switches came in.
    EXPECT_EQ(Run({"/textsuffix=/x", "/textprefix=../"}, "in/*.jpg", "nowhere"),
              "Error(s):\r\nNo source files found\r\nDestination directory not exists : " + Folder.Folder() +
                  "nowhere/\r\nFile name prefix must not contain \"/\" : ../\r\n"
                  "File name suffix must not contain \"/\" : /x\r\n");
    EXPECT_TRUE(Steps.Loaded.empty());
}

TEST_F(CommandLineBatchTest, ProfileMustBeAVxpFileAndDestinationMustBeGiven)
{
    Folder.WriteFile("in/a.jpg", "JPEG");
    Profile = Folder.WriteFile("profile.txt", "").string();
    // A profile path without .vxp is refused as "Profile required", and an empty destination stays
    // empty in its message.
    EXPECT_EQ(Run({}, "in/*.jpg", ""), "Error(s):\r\nProfile required\r\nDestination directory not exists : \r\n");
    Profile = Folder.WriteFile("PROFILE.VXP.txt", "").string();
    std::filesystem::create_directory(Folder.Path() / "out");
    EXPECT_EQ(Run({"/nofn", "/textprefix=x"}), "OK!\r\n") << "\".vxp\" anywhere in the path, any case";
}

TEST_F(CommandLineBatchTest, TooFewArgumentsAreLogged)
{
    // Five arguments, one short of the destination, are only enough to reach the log file.
    const std::vector<std::string> arguments = {"lumbrisk", "/cmdlineproc", Log, Profile, Folder.Folder() + "*.jpg"};
    TSettingsStore store(Folder.Path() / "settings.conf");
    RunCommandLineBatch(arguments, Steps, store);
    EXPECT_EQ(ReadWholeFile(Log), "Not enough actual parameters\r\n");
}

TEST_F(CommandLineBatchTest, UnreadableProfileIsAFailureNotSuccess)
{
    Folder.WriteFile("in/a.jpg", "JPEG");
    std::filesystem::create_directory(Folder.Path() / "out");
    // The profile exists and is named .vxp, but its LumCompressionLevel value fails to read. So
    // its path opens the error log and no file is loaded.
    Profile = Folder.WriteFile("bad.vxp", "[ Main ]\r\nLumCompressionLevel=lots\r\n").string();
    const std::string log = Run({});
    EXPECT_EQ(log.rfind("Error(s):\r\n" + Profile + "\r\n", 0), 0u) << log;
    EXPECT_TRUE(Steps.Loaded.empty());
}

}  // namespace
}  // namespace lumbrisk

namespace lumbrisk {
namespace {

TEST(CommandLineRelativeMaskTest, MaskWithoutFolderNamesFilesOfTheCurrentFolder)
{
    testing::TScratchFolder folder;
    testing::TFakeFileSteps steps;
    const std::string profile = testing::WriteProfile(folder, "web.vxp");
    folder.WriteFile("a.jpg", "JPEG");
    std::filesystem::create_directory(folder.Path() / "out");
    // The mask has no folder, so it is read relative to the working directory. The previous
    // directory is restored before any check can fail.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const std::vector<std::string> arguments = {"lumbrisk", "/cmdlineproc", "log.txt", profile, "*.jpg", "out"};
    TSettingsStore store(folder.Path() / "settings.conf");
    RunCommandLineBatch(arguments, steps, store);
    std::filesystem::current_path(previous);
    EXPECT_EQ(testing::ReadWholeFile(folder.Path() / "log.txt"), "OK!\r\n");
    // The loaded source path stays as given, with no folder in front.
    EXPECT_EQ(steps.Loaded, (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(testing::ReadWholeFile(folder.Path() / "out/a.jpg"), "RESULT:JPEG");
}

}  // namespace
}  // namespace lumbrisk
