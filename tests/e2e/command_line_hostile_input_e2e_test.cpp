// The command-line batch against arguments and file names chosen to do harm: results that
// would leave the destination, replace a source or one another, or take the mode of a file a
// link leads to; names that would forge log lines, a log that would replace an input, running
// numbers at the top of the 32-bit range, number switches that are no numbers, the temporary
// file a killed run left, and crafted pictures.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstring>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "batch/command_line_batch.h"
#include "codec/jpeg_decoder.h"
#include "tests/e2e/command_line_fixture.h"

namespace lumbrisk {
namespace {

using testing::CommandLineE2ETest;
using testing::ReadWholeFile;
using testing::RunProgram;
using testing::WriteJPEGFile;

// The overwrite warning, matched word for word as the second log line by several tests below, so a
// change to the program's wording must be made here as well.
constexpr const char* kOverwriteMessage = "Result images will overwrite source ones. Use /r option to do this";

// Every file below `root` with a hash of its content, but the log and the program's own
// output files.
std::map<std::string, std::size_t> FilesBelow(const std::filesystem::path& root, const std::string& log)
{
    // Keyed by full path, so comparing two maps catches a file that was added, removed or
    // rewritten anywhere below `root`.
    std::map<std::string, std::size_t> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        // The log is left out because every run rewrites it. Names starting with "program-" are
        // left out because RunProgram writes the child's captured output there on each run.
        // `rfind(prefix, 0) == 0` is a starts-with test.
        if (entry.is_regular_file() && path != log && entry.path().filename().string().rfind("program-", 0) != 0)
            files[path] = std::hash<std::string>{}(ReadWholeFile(path));
    }
    return files;
}

// Each case puts a "/" into a text prefix or suffix. The run must refuse it with one message per
// bad switch and leave every file as it was. The last run shows that a numeral prefix takes the
// place of the text prefix: "/numprefix=3" with "/textprefix=../x" succeeds and names the result
// "3a.jpg".
TEST_F(CommandLineE2ETest, PrefixOrSuffixWithASeparatorIsRefusedAndNothingIsWritten)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    const struct {
        std::vector<std::string> Switches;
        std::string Message;
    } cases[] = {
        {{"/textprefix=../x"}, "File name prefix must not contain \"/\" : ../x"},
        {{"/textsuffix=/../../y"}, "File name suffix must not contain \"/\" : /../../y"},
        {{"/textprefix=../in/"}, "File name prefix must not contain \"/\" : ../in/"},
        {{"/textprefix=../in/", "/textsuffix=/"},
         "File name prefix must not contain \"/\" : ../in/\r\nFile name suffix must not contain \"/\" : /"},
    };
    // The results would land beside "out", in the scratch folder, or replace the source.
    const auto before = FilesBelow(Folder.Path(), Log);
    for (const auto& testCase : cases) {
        // A refused run still writes its log: "Error(s):" and then each message, every line ending
        // in CR LF. The fourth case shows two messages, the prefix one first.
        EXPECT_EQ(RunBatch("*.jpg", Out, testCase.Switches), "Error(s):\r\n" + testCase.Message + "\r\n");
        // The log is not compared, so this covers the source, the profile and "out/", which must
        // stay empty.
        EXPECT_EQ(FilesBelow(Folder.Path(), Log), before) << testCase.Message;
    }
    EXPECT_EQ(RunBatch("*.jpg", Out, {"/numprefix=3", "/textprefix=../x"}), "OK!\r\n") << "the numeral prefix is used";
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"3a.jpg"}));
}

// Each destination names "in/" in another way: a trailing ".", a doubled "/", a directory symlink,
// "out/../in" and a relative path. Each must be taken as the source folder and refused with the
// overwrite warning, since "/r" is not given.
TEST_F(CommandLineE2ETest, SourceFolderSpeltAnotherWayIsStillTheSourceFolder)
{
    const std::string source = WriteJPEGFile(Folder, "in/a.jpg");
    const std::string before = ReadWholeFile(source);
    std::filesystem::create_directory_symlink(In, Folder.Path() / "link");
    // The path is relative to the test's current directory. posix_spawn leaves the child in that
    // same directory, so the program resolves it to the same folder. The check below makes sure it
    // has no leading "/" and so really tests a relative spelling.
    const std::string relative = std::filesystem::relative(In, std::filesystem::current_path()).string();
    ASSERT_NE(relative.front(), '/');
    for (const std::string& destination :
         {In + ".", In + "/", Folder.Folder() + "link", Folder.Folder() + "out/../in", relative}) {
        EXPECT_EQ(RunBatch("*.jpg", destination), "Error(s):\r\n" + std::string(kOverwriteMessage) + "\r\n")
            << destination;
        // After each refusal the source must be the same byte for byte.
        EXPECT_EQ(ReadWholeFile(source), before) << destination;
    }
    // The name rule still decides: a suffix makes the result another file.
    EXPECT_EQ(RunBatch("*.jpg", In + ".", {"/textsuffix=_web"}), "OK!\r\n");
    EXPECT_EQ(ReadWholeFile(source), before);
    EXPECT_TRUE(std::filesystem::exists(In + "a_web.jpg"));
}

// The log split at its CR LF line ends; a lone CR or LF stays inside a line.
std::vector<std::string> LogLines(const std::string& log)
{
    // Example: "Error(s):\r\n\r\n" gives {"Error(s):", ""}, so the empty line that ends an entry
    // shows up as an empty string. Text after the last CR LF is dropped and fails the check below.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n"); end != std::string::npos; end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    // `start` equals the size only when the log ends exactly on a CR LF.
    EXPECT_EQ(start, log.size()) << "the log ends with a line break";
    return lines;
}

// Five layouts in which a result would replace a different source or another result. For each one
// the log must have exactly three lines (status, overwrite warning, the clash) and no file may
// change. Where the clash line ends with a name that depends on which file the program takes
// first, only its start is compared.
TEST_F(CommandLineE2ETest, ResultsOntoOtherSourcesOrOneAnotherAreRefusedBeforeAnythingIsWritten)
{
    // Each picture is 40 plus the length of its name pixels wide and 24 high. For example, "a.jpg"
    // is 45 wide and "xa.jpg" is 46.
    const auto write = [&](std::initializer_list<const char*> names) {
        for (const char* name : names)
            WriteJPEGFile(Folder, std::string("in/") + name, 40 + static_cast<int32_t>(std::strlen(name)), 24);
    };
    const struct {
        const char* Label;
        std::function<void()> Prepare;
        std::string Destination;
        std::vector<std::string> Switches;
        std::string Clash;  // the line naming the clash, up to the end when `ClashStart`
        // When true, only the start of the third line is compared with `Clash`.
        bool ClashStart = false;
    } cases[] = {
        {"a prefix makes one result another source",
         [&] {
             // With "/textprefix=x" into "in/", the result of a.jpg is in/xa.jpg, which is itself
             // a source.
             write({"a.jpg", "xa.jpg"});
         },
         In,
         {"/textprefix=x"},
         "The result " + In + "xa.jpg of " + In + "a.jpg would replace the source " + In + "xa.jpg"},
        {"the same through another spelling of the folder",
         [&] {
             // The clash line quotes the result in the spelling that was given, but the sources in
             // their plain form.
             write({"a.jpg", "xa.jpg"});
         },
         Folder.Folder() + "out/../in",
         {"/textprefix=x"},
         "The result " + Folder.Folder() + "out/../in/xa.jpg of " + In + "a.jpg would replace the source " + In +
             "xa.jpg"},
        {"without the base name all results are one",
         [&] {
             // "/nofn" drops the base name, so with prefix "z" all three results are out/z.jpg.
             // Which source the line names last is not fixed.
             write({"a.jpg", "b.jpg", "c.jpg"});
         },
         Out,
         {"/nofn", "/textprefix=z"},
         "The result " + Out + "z.jpg of " + In,
         true},
        {"a hard link to the source stands where its result goes",
         [&] {
             write({"a.jpg"});
             // The hard link makes out/a.jpg the same file as in/a.jpg, so writing that result
             // would change the source even though the paths differ. The message says "its
             // source".
             std::filesystem::create_hard_link(In + "a.jpg", Out + "a.jpg");
         },
         Out,
         {},
         "The result " + Out + "a.jpg would replace its source " + In + "a.jpg"},
        {"a later source's own result",
         [&] {
             // With no base name, the results are numbered from 1, so one of them is in/2.jpg,
             // which is also a source.
             write({"2.jpg", "b.jpg"});
         },
         In,
         {"/nofn", "/numprefix=1"},
         "The result " + In + "2.jpg",
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Label);
        // Every case starts from an empty "in/" and a freshly made empty "out/", so files from an
        // earlier case can neither cause a clash nor hide one.
        std::filesystem::remove_all(In);
        std::filesystem::remove_all(Out);
        std::filesystem::create_directories(Out);
        testCase.Prepare();
        const auto before = FilesBelow(Folder.Path(), Log);
        const std::vector<std::string> lines = LogLines(RunBatch("*.jpg", testCase.Destination, testCase.Switches));
        // The clash is found before any result is written, so no file changes at all.
        EXPECT_EQ(FilesBelow(Folder.Path(), Log), before) << "every file as it was";
        EXPECT_EQ(lines.size(), 3u);
        // A wrong line count fails once, and the index checks below are skipped instead of reading
        // past the end.
        if (lines.size() != 3)
            continue;
        EXPECT_EQ(lines[0], "Error(s):");
        EXPECT_EQ(lines[1], kOverwriteMessage);
        if (testCase.ClashStart)
            EXPECT_EQ(lines[2].rfind(testCase.Clash, 0), 0u) << lines[2];
        else
            EXPECT_EQ(lines[2], testCase.Clash);
    }
}

// With "/r" a result may replace a source, but three sources whose results are one z.jpg still
// clash. One result is written, and each of the other two sources gets an error entry that names
// the source whose result was kept. The kept source is read from the messages because the order is
// not fixed.
TEST_F(CommandLineE2ETest, WithReplacingAllowedResultsThatWouldBeOneFileStillFailTheLaterFiles)
{
    const std::vector<std::string> sources = {WriteJPEGFile(Folder, "in/a.jpg", 40),
                                              WriteJPEGFile(Folder, "in/b.jpg", 41),
                                              WriteJPEGFile(Folder, "in/c.jpg", 42)};
    // Only "in/" is compared, since "out/" is meant to gain z.jpg.
    const auto before = FilesBelow(Folder.Path() / "in", Log);
    const std::vector<std::string> lines = LogLines(RunBatch("*.jpg", Out, {"/nofn", "/textprefix=z", "/r"}));
    EXPECT_EQ(FilesBelow(Folder.Path() / "in", Log), before);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"z.jpg"});
    // Two entries of three lines: status line, message, empty line; the first listed file is
    // the one whose result was written, and the entries name it.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Error(s):");
    std::set<std::string> failed;
    std::string kept;
    for (const std::size_t entry : {std::size_t{1}, std::size_t{4}}) {
        // The source is everything before the arrow marker.
        const std::string source = lines[entry].substr(0, lines[entry].find("  [ --> "));
        failed.insert(source);
        EXPECT_EQ(lines[entry], source + "  [ --> " + Out + "z.jpg]");
        const std::string start = "The result " + Out + "z.jpg of " + source + " would replace the result of ";
        ASSERT_EQ(lines[entry + 1].rfind(start, 0), 0u) << lines[entry + 1];
        // The text after the fixed start is the kept source. The set check below needs the two
        // failed sources and the kept one to be the three sources, each once.
        kept = lines[entry + 1].substr(start.size());
        EXPECT_EQ(lines[entry + 2], "");
    }
    failed.insert(kept);
    EXPECT_EQ(failed, std::set<std::string>(sources.begin(), sources.end()));
    // The sources are 40, 41 and 42 wide, so the width in z.jpg's header shows which one it came
    // from. For example, if b.jpg was kept, z.jpg must be 41 wide.
    const auto width = [](const std::string& path) {
        const std::string bytes = ReadWholeFile(path);
        return ReadJPEGHeader(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())).Width;
    };
    EXPECT_EQ(width(Out + "z.jpg"), width(kept)) << "z.jpg is the result of " << kept;

    // A result over another source is what "/r" allows.
    WriteJPEGFile(Folder, "in/xa.jpg", 50);
    // a.jpg's result, xa.jpg, replaces the source xa.jpg, which "/r" allows. xa.jpg's own result
    // is xxa.jpg.
    EXPECT_EQ(RunBatch("*.jpg", In, {"/textprefix=x", "/r"}), "OK!\r\n");
    EXPECT_TRUE(std::filesystem::exists(In + "xxa.jpg"));
}

// Four results are written into "out/": one over a symlink to a file with mode 06777, one over a
// 0644 file, one over a 06750 file, and one new file. Each must end as a regular file holding a
// JPEG, with no set-ID or sticky bit. The link's target must keep both its contents and its mode.
TEST_F(CommandLineE2ETest, ResultTakesNoSetIDStickyOrLinkedModeBits)
{
    // umask can only be read by setting it; the second call puts the old value back. New files are
    // expected to get 0666 without the masked bits, for example 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const std::string target = Folder.WriteFile("target", "not to be touched").string();
    ASSERT_EQ(::chmod(target.c_str(), 06777), 0);
    const struct {
        const char* Name;
        std::function<void(const std::string& result)> Prepare;
        mode_t Expected;
    } cases[] = {
        {"linked.jpg", [&](const std::string& result) { std::filesystem::create_symlink(target, result); },
         0666 & ~mask},
        {"plain.jpg",
         [&](const std::string& result) {
             Folder.WriteFile("out/plain.jpg", "old");
             // An existing plain result keeps its own mode, 0644.
             ASSERT_EQ(::chmod(result.c_str(), 0644), 0);
         },
         0644},
        {"setid.jpg",
         [&](const std::string& result) {
             Folder.WriteFile("out/setid.jpg", "old");
             // 06750 is expected to become 0750: the set-user-ID and set-group-ID bits go, and the
             // permission bits stay.
             ASSERT_EQ(::chmod(result.c_str(), 06750), 0);
         },
         0750},
        {"new.jpg", [](const std::string&) {}, 0666 & ~mask},
    };
    for (const auto& testCase : cases) {
        WriteJPEGFile(Folder, std::string("in/") + testCase.Name);
        // Each Prepare gets the path of that source's result in "out/".
        testCase.Prepare(Out + testCase.Name);
    }
    EXPECT_EQ(RunBatch("*.jpg", Out), "OK!\r\n");
    for (const auto& testCase : cases) {
        struct stat status {};
        // lstat rather than stat, so a symlink left in place shows as a link and fails S_ISREG.
        ASSERT_EQ(::lstat((Out + testCase.Name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode)) << testCase.Name;
        EXPECT_EQ(status.st_mode & 07777, testCase.Expected) << testCase.Name;
        // Every JPEG stream starts with the bytes FF D8, so this shows a new picture replaced
        // "old" and the link.
        EXPECT_EQ(ReadWholeFile(Out + testCase.Name).substr(0, 2), "\xFF\xD8") << testCase.Name;
    }
    // The file the link pointed to must be untouched in both content and mode.
    EXPECT_EQ(ReadWholeFile(target), "not to be touched");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 06777u);
}

// A source name holding CR, LF and "OK!" must appear in the log with each CR and LF written as a
// backslash and a letter. As a result, no log line reads "OK!" and none holds a raw line break.
// The profile path is checked the same way.
TEST_F(CommandLineE2ETest, NamesCannotForgeLogLines)
{
    const std::string hostile = "x\r\nOK!\r\n\nOK!\r.jpg";
    const std::string escaped = "x\\r\\nOK!\\r\\n\\nOK!\\r.jpg";
    // The file holds no picture, so the run fails and its entry names the file.
    Folder.WriteFile("in/" + hostile, "not a picture");
    const std::vector<std::string> lines = LogLines(RunBatch("*.jpg", Out));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error(s):");
    // The entry's first line gives the source and result names, both escaped.
    EXPECT_EQ(lines[1], In + escaped + "  [ --> " + Out + escaped + "]");
    EXPECT_EQ(lines.back(), "") << "the entry ends with an empty line";
    for (const std::string& line : lines) {
        EXPECT_NE(line, "OK!");
        // LogLines splits only at CR LF, so a lone CR or LF written unescaped would stay inside a
        // line and be caught here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }

    // A missing profile whose name holds CR LF is named in the error with the break escaped.
    Profile = Folder.Folder() + "missing\r\nOK!.vxp";
    EXPECT_EQ(RunBatch("*.jpg", Out), "Error(s):\r\nFile not exists : " + Folder.Folder() + "missing\\r\\nOK!.vxp\r\n");
}

// The log argument names an input: a source, the profile, a symlink to a source, and a source
// spelt with "./". Each time the program must exit with kLogNotWritten, explain on standard error,
// and leave every file and "out/" as they were.
TEST_F(CommandLineE2ETest, LogThatIsAnInputIsRefusedAndNothingIsTouched)
{
    const std::string source = WriteJPEGFile(Folder, "in/a.jpg");
    WriteJPEGFile(Folder, "in/b.jpg");
    std::filesystem::create_symlink(source, Folder.Path() / "source-link.log");
    const auto before = FilesBelow(Folder.Path(), Log);
    const std::string inputs[] = {source, Profile, Folder.Folder() + "source-link.log", In + "./b.jpg"};
    for (const std::string& log : inputs) {
        // RunProgram is called directly because Run expects exit status 0 and reads log.txt.
        const testing::TProgramRun run = RunProgram(Folder, {"/cmdlineproc", log, Profile, In + "*.jpg", Out});
        EXPECT_EQ(run.ExitStatus, kLogNotWritten) << log;
        EXPECT_NE(run.Errors.find("is the profile or one of the source files"), std::string::npos) << run.Errors;
        // FilesBelow leaves out only log.txt, so a write to any of these inputs shows here.
        EXPECT_EQ(FilesBelow(Folder.Path(), Log), before) << log;
        EXPECT_TRUE(OutputNames().empty()) << log;
        // With too few arguments the profile is not overwritten either.
        EXPECT_EQ(RunProgram(Folder, {"/cmdlineproc", log, Profile, In + "*.jpg"}).ExitStatus, 0);
        EXPECT_EQ(FilesBelow(Folder.Path(), Log), before) << log;
    }
    // Any other log is still created or truncated.
    Folder.WriteFile("log.txt", std::string(100, 'x'));
    EXPECT_EQ(RunBatch("*.jpg", Out), "OK!\r\n");
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(CommandLineE2ETest, LogThatCannotBeCreatedEndsWithAnError)
{
    // The log argument is the existing "out/" folder, which cannot be created as a file. The run
    // must end with kLogNotWritten, say so on standard error, and write no result.
    WriteJPEGFile(Folder, "in/a.jpg");
    const testing::TProgramRun run = RunProgram(Folder, {"/cmdlineproc", Out, Profile, In + "*.jpg", Out});
    EXPECT_EQ(run.ExitStatus, kLogNotWritten);
    EXPECT_NE(run.Errors.find("Cannot create the log file"), std::string::npos) << run.Errors;
    EXPECT_TRUE(OutputNames().empty());
}

TEST_F(CommandLineE2ETest, RunningNumbersGoOnPastTheTopOf32Bits)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    WriteJPEGFile(Folder, "in/b.jpg");
    // The first result is numbered 2147483647, the largest signed 32-bit value. The second must be
    // named 2147483648, counting on rather than wrapping.
    EXPECT_EQ(RunBatch("*.jpg", Out, {"/nofn", "/numsuffix=2147483647"}), "OK!\r\n");
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"2147483647.jpg", "2147483648.jpg"}));
}

TEST_F(CommandLineE2ETest, NumberSwitchesThatAreNoNumbersInRangeAreRefusedAndNothingIsWritten)
{
    WriteJPEGFile(Folder, "in/a.jpg");
    // Each value is outside the 32-bit range or is not a plain decimal: too large, letters,
    // hexadecimal, a leading space, or a line break. The message quotes the value after this text;
    // the last case expects it escaped and in lower case.
    const std::string range = " needs a whole number from -2147483648 to 2147483647 : ";
    const struct {
        std::string Switch;
        std::string Message;
    } cases[] = {
        {"/numsuffix=99999999999", "/numsuffix" + range + "99999999999"},
        {"/numsuffix=abc", "/numsuffix" + range + "abc"},
        {"/numprefix=0x10", "/numprefix" + range + "0x10"},
        {"/numprefix= 8", "/numprefix" + range + " 8"},
        {"/lz=99999999999", "/lz" + range + "99999999999"},
        {"/lz=\r\nOK!", "/lz" + range + "\\r\\nok!"},
    };
    const auto before = FilesBelow(Folder.Path(), Log);
    for (const auto& testCase : cases) {
        // Each bad switch alone gives exactly one error line and writes nothing.
        EXPECT_EQ(RunBatch("*.jpg", Out, {testCase.Switch}), "Error(s):\r\n" + testCase.Message + "\r\n");
        EXPECT_EQ(FilesBelow(Folder.Path(), Log), before) << testCase.Switch;
    }
}

// A stale temporary file named ".lbk-a1b2c3.tmp" sits in "in/". It holds the first 100 bytes of
// a.jpg and has both times set to 1000000000 seconds after the epoch. A "*" run with "/r" into the
// same folder must delete it, and "in/" must end holding only a.jpg.
TEST_F(CommandLineE2ETest, TemporaryFileOfAKilledRunIsClearedAndNeverASource)
{
    // What a killed run left beside its results: an old temporary file in the folder that is
    // both the source and the destination of a "*" run.
    WriteJPEGFile(Folder, "in/a.jpg");
    const std::filesystem::path left = Folder.Path() / "in/.lbk-a1b2c3.tmp";
    // It starts as a.jpg does but stops after 100 bytes, like an interrupted write.
    Folder.WriteFile("in/.lbk-a1b2c3.tmp", ReadWholeFile(Folder.Path() / "in/a.jpg").substr(0, 100));
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, left.c_str(), old, 0), 0);

    // The mask "*" would match the temporary file as well; with "/r", a.jpg is rewritten in place.
    EXPECT_EQ(RunBatch("*", In, {"/r"}), "OK!\r\n");
    EXPECT_FALSE(std::filesystem::exists(left));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(In))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
}

// Found by fuzzing: its third component names quantization table 21 and appears in no scan;
// turned in Lossless mode with optimized coding (the default) the program died writing the
// result, before any log. The minimised file beside it is refused before the turn.
TEST_F(CommandLineE2ETest, LosslessTurnOfAStreamNamingAMissingTableIsAnErrorEntry)
{
    // copy_file needs the folder to exist.
    std::filesystem::create_directories(In);
    for (const char* name : {"lossless-optimized-coding-crash.jpg", "lossless-optimized-coding-crash-min.jpg"})
        std::filesystem::copy_file(std::filesystem::path(LUMBRISK_FIXTURES) / "crashes" / name, In + name);
    // The profile is replaced with Lossless mode and one rotation, saved over web.vxp, so the
    // batch turns each picture losslessly.
    TJPEGImage document;
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    document.Modifiers().AddModification(mtRotate, 1, 0, 0, false, false);
    SaveProfileFile(document, Profile);

    const std::string log = RunBatch("*.jpg", Out);
    // The program must live long enough to write its log, and the log must start with the error
    // status.
    EXPECT_EQ(log.rfind("Error(s):\r\n", 0), 0u) << log;
    const std::size_t entry = log.find(In + "lossless-optimized-coding-crash.jpg  [ --> ");
    ASSERT_NE(entry, std::string::npos) << log;
    // The message gives the table number in hexadecimal: 0x15 is 21. The search starts at the
    // file's entry.
    EXPECT_NE(log.find("Quantization table 0x15 was not defined", entry), std::string::npos) << log;
    EXPECT_NE(log.find(In + "lossless-optimized-coding-crash-min.jpg  [ --> "), std::string::npos) << log;
    // Neither crafted file produces a result.
    EXPECT_TRUE(OutputNames().empty());
}

}  // namespace
}  // namespace lumbrisk
