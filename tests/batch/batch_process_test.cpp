/*
 * Tests TBatchProcess against TFakeFileSteps, whose load and compress hooks let a test fail, stop
 * or hold back chosen files, all inside a scratch folder with in/, out/ and profiles/. Each test
 * builds a batch over a list of sources and takes the fixture's default options: sources in in/,
 * results in out/ under their original names, and the fixture's profile. It then runs the batch
 * with Run, which starts it and serves its main-thread calls on the test thread until it ends. The
 * assertions read the error list's exact entries, the files left in out/ or beside the sources,
 * and the steps' records of loaded, compressed and modified files.
 */
#include "batch/batch_process.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include "batch/result_file.h"
#include "tests/batch/batch_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TFakeFileSteps;
using testing::TScratchFolder;

class BatchProcessTest : public ::testing::Test {
protected:
    TScratchFolder Folder;
    TFakeFileSteps Steps;
    TMainThreadQueue MainThread;
    // Members are set up in the order they are declared, so Folder exists before the profile is
    // written into it.
    std::string Profile = testing::WriteProfile(Folder, "profiles/web.vxp");

    std::string Source(const std::string& name, const std::string& text)
    {
        return Folder.WriteFile("in/" + name, text).string();
    }
    TBatchProcOptions Options() const
    {
        TBatchProcOptions options;
        options.SrcFolder = Folder.Folder() + "in/";
        options.DestFolder = Folder.Folder() + "out/";
        options.ProfileFile = Profile;
        // Results keep the source's name, so the tests expect in/a.png to give out/a.jpg.
        options.FNContOrig = true;
        return options;
    }
    // Runs the batch to its end while this thread serves its calls.
    void Run(TBatchProcess& batch)
    {
        batch.Start();
        // The batch hands calls to MainThread, so this thread must serve them while it waits for
        // the run to end.
        batch.WaitServing(MainThread);
        EXPECT_TRUE(batch.Finished());
        // Both are expected even when files fail: a failing file becomes an error entry and does
        // not end the run.
        EXPECT_TRUE(batch.Completed());
    }
    std::vector<std::string> OutputNames() const
    {
        std::vector<std::string> names;
        // The listing is recursive, so a mirrored subfolder shows up as "sub" and its file as
        // "sub/2c.jpg". The names are sorted so the comparison does not depend on directory order.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder.Path() / "out"))
            names.push_back(std::filesystem::relative(entry.path(), Folder.Path() / "out").string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct TStageFailureCase {
    const char* Stage;
    std::string Text;                              // the source file's text
    std::function<void()> FailLoad, FailCompress;  // either throws, or neither is set
    std::string Message;                           // the entry's second line
};

TEST_F(BatchProcessTest, AFailingStageNamesTheFileAndSaysWhatWentWrong)
{
    // Throws a value that is not an exception; the tests expect this and a thrown int during
    // compression to read "Unknown error".
    const auto throwNumber = [] { throw 42; };
    const auto throwText = [] { throw std::runtime_error("out of room"); };
    const std::vector<TStageFailureCase> cases = {
        {"read, by something that is no error of ours", "JPEG a", throwNumber, {}, "Unknown error"},
        {"mode check", "IMG lossless-conflict", {}, {}, "first warning\r\nsecond warning"},
        {"compress", "IMG a", {}, throwText, "out of room"},
        {"compress, by something that is no error of ours", "IMG a", {}, throwNumber, "Unknown error"},
    };
    for (const TStageFailureCase& c : cases) {
        SCOPED_TRACE(c.Stage);
        const std::string source = Source("a.png", c.Text);
        // The hooks capture the current case by reference and are replaced for each case before
        // the batch is built.
        Steps.OnLoad = [&](const std::string&) {
            if (c.FailLoad)
                c.FailLoad();
        };
        Steps.OnCompress = [&](const std::string&) {
            if (c.FailCompress)
                c.FailCompress();
        };
        TBatchProcess batch({source}, Steps, MainThread);
        batch.Options = Options();
        Run(batch);
        ASSERT_EQ(batch.ErrorCount(), 1);
        // The entry is the source, two spaces, "[ --> " with the result path and "]", CRLF, then
        // the message and CRLF.
        EXPECT_EQ(batch.ErrorList()[0], source + "  [ --> " + Folder.Folder() + "out/a.jpg]\r\n" + c.Message + "\r\n");
        // A file that fails leaves no result.
        EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "out/a.jpg"));
    }
}

TEST_F(BatchProcessTest, UnreadableFileBecomesAnErrorEntryAndKeepsItsNumbers)
{
    const std::string first = Source("a.jpg", "JPEG a");
    const std::string damaged = Source("b.jpg", "garbage");
    const std::string third = Source("sub/c.png", "IMG c");
    TBatchProcess batch({first, damaged, third}, Steps, MainThread);
    batch.Options = Options();
    batch.Options.FNPrefType = nkNumber;
    batch.Options.FNPrefInitN = 1;
    Run(batch);

    const std::string out = Folder.Folder() + "out/";
    ASSERT_EQ(batch.ErrorCount(), 1);
    // The name shown for a file that could not be read is the one computed before reading.
    EXPECT_EQ(batch.ErrorList()[0], damaged + "  [ --> " + out + "2b.jpg]\r\nUnknown picture format\r\n");
    // The damaged file is shown as 2b.jpg, yet number 2 goes to c.png, the next file read, and the
    // subfolder is mirrored under out/.
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"1a.jpg", "sub", "sub/2c.jpg"}));
    EXPECT_EQ(ReadWholeFile(out + "sub/2c.jpg"), "RESULT:IMG c");
    // The unreadable source is left untouched.
    EXPECT_EQ(ReadWholeFile(damaged), "garbage");
}

TEST_F(BatchProcessTest, StopDuringCompressionSavesNothingMore)
{
    std::vector<std::string> sources;
    for (char name = 'a'; name <= 'e'; ++name)
        sources.push_back(Source(std::string(1, name) + ".jpg", "JPEG"));
    TBatchProcess batch(sources, Steps, MainThread);
    batch.Options = Options();
    // The stop is asked while b.jpg is being compressed.
    Steps.OnCompress = [&](const std::string& source) {
        if (source == sources[1])
            batch.RequestStop();
    };
    Run(batch);

    EXPECT_EQ(Steps.Loaded, (std::vector<std::string>{sources[0], sources[1]}));
    // b.jpg was compressed but not saved, and c to e were never loaded; only a.jpg reached out/.
    EXPECT_EQ(Steps.Compressed, (std::vector<std::string>{sources[0], sources[1]}));
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(batch.ErrorCount(), 0);
}

TEST_F(BatchProcessTest, ProfileThatCannotBeLoadedIsReported)
{
    const std::string source = Source("a.jpg", "JPEG");
    TBatchProcess batch({source}, Steps, MainThread);
    batch.Options = Options();
    batch.Options.ProfileFile = Folder.Folder() + "missing.vxp";
    Run(batch);

    ASSERT_EQ(batch.ErrorCount(), 1);
    // rfind from position 0 checks that the entry starts with the profile path and CRLF. The size
    // check then asks for more than that path plus 4 characters, so some load message follows.
    EXPECT_EQ(batch.ErrorList()[0].rfind(batch.Options.ProfileFile + "\r\n", 0), 0u) << batch.ErrorList()[0];
    EXPECT_GT(batch.ErrorList()[0].size(), batch.Options.ProfileFile.size() + 4) << "the load error follows";
    // A profile that cannot be loaded stops the run before any file is loaded.
    EXPECT_TRUE(Steps.Loaded.empty());
}

// The profile is read once, before the first file: whatever happens to its file during the run
// reaches no file of it.
TEST_F(BatchProcessTest, ProfileChangedOrLostDuringTheRunReachesNoLaterFile)
{
    const std::string first = Source("a.jpg", "JPEG");
    const std::string second = Source("b.jpg", "JPEG");
    const std::string third = Source("c.jpg", "JPEG");
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"removed", [&] { std::filesystem::remove(Profile); }},
        {"given two resize steps", [&] { testing::WriteProfile(Folder, "profiles/web.vxp", 2); }},
        {"replaced by a folder",
         [&] {
             std::filesystem::remove(Profile);
             std::filesystem::create_directory(Profile);
         }},
    };
    for (const auto& [change, apply] : changes) {
        SCOPED_TRACE(change);
        // Each change starts from an empty out/ and a fresh profile file. remove_all also clears
        // the folder left by the last case.
        std::filesystem::remove_all(Folder.Path() / "out");
        std::filesystem::remove_all(Profile);
        Profile = testing::WriteProfile(Folder, "profiles/web.vxp");
        TFakeFileSteps steps;
        // The change lands while the second of the three files is loading.
        steps.OnLoad = [&](const std::string& source) {
            if (source == second)
                apply();
        };
        TBatchProcess batch({first, second, third}, steps, MainThread);
        batch.Options = Options();
        Run(batch);

        EXPECT_EQ(batch.ErrorCount(), 0) << batch.ErrorList().front();
        EXPECT_EQ(OutputNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        // Zero shows that the two-resize version never reached c.jpg, since the copy read at the
        // start gave none.
        EXPECT_EQ(steps.ModificationsApplied, 0);
    }
}

TEST_F(BatchProcessTest, CompressionModeWarningsFailTheFile)
{
    // The tests expect a "lossless-conflict" source to give two warnings, and the file fails
    // before it is compressed.
    const std::string source = Source("a.jpg", "JPEG lossless-conflict");
    TBatchProcess batch({source}, Steps, MainThread);
    batch.Options = Options();
    Run(batch);
    ASSERT_EQ(batch.ErrorCount(), 1);
    EXPECT_EQ(batch.ErrorList()[0],
              source + "  [ --> " + Folder.Folder() + "out/a.jpg]\r\nfirst warning\r\nsecond warning\r\n");
    EXPECT_TRUE(Steps.Compressed.empty());
}

TEST_F(BatchProcessTest, FolderThatCannotBeCreatedFailsOnlyThatFile)
{
    const std::string blocked = Source("sub/a.jpg", "JPEG");
    const std::string fine = Source("b.jpg", "JPEG");
    // A plain file at out/sub stops the result folder from being created for the first source
    // only.
    Folder.WriteFile("out/sub", "a file where the result folder should be");
    TBatchProcess batch({blocked, fine}, Steps, MainThread);
    batch.Options = Options();
    Run(batch);
    ASSERT_EQ(batch.ErrorCount(), 1);
    // A save failure uses a different layout: "[" source " --> ]", two spaces, then the result
    // path.
    EXPECT_EQ(batch.ErrorList()[0].rfind("[" + blocked + " --> ]  " + Folder.Folder() + "out/sub/a.jpg\r\n", 0), 0u)
        << batch.ErrorList()[0];
    // b.jpg is still written; "sub" here is the blocking file.
    EXPECT_EQ(OutputNames(), (std::vector<std::string>{"b.jpg", "sub"}));
}

TEST_F(BatchProcessTest, ResultKeepsTheSourceDateWhenAsked)
{
    const std::string source = Source("a.jpg", "JPEG");
    // Access and modification times both set to 1000000000 seconds.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), old, 0), 0);
    for (const bool keep : {true, false}) {
        TBatchProcess batch({source}, Steps, MainThread);
        batch.Options = Options();
        batch.Preferences.KeepOrigDatetime = keep;
        Run(batch);
        const auto resultTime = LastWriteTime(Folder.Folder() + "out/a.jpg");
        ASSERT_TRUE(resultTime.has_value());
        // The result's seconds match the source's only when the original date is kept.
        EXPECT_EQ(resultTime->tv_sec == 1000000000, keep);
    }
}

TEST_F(BatchProcessTest, ResultReplacingItsSourceIsWrittenWhole)
{
    const std::string source = Source("a.jpg", "JPEG original");
    TBatchProcess batch({source}, Steps, MainThread);
    batch.Options = Options();
    // An empty destination puts each result beside its source, and the next flag allows it to
    // replace that source.
    batch.Options.DestFolder.clear();
    batch.ResultsMayReplaceSources = true;
    Run(batch);
    EXPECT_EQ(batch.ErrorCount(), 0);
    EXPECT_EQ(ReadWholeFile(source), "RESULT:JPEG original");
    // in/ holding just the one file shows that nothing temporary was left next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path() / "in"), {}), 1)
        << "no temporary file left";
}

TEST_F(BatchProcessTest, DamagedSourceIsNeverReplacedByItsResult)
{
    // Whether the result lands on the source decides: a damaged source is the only copy of
    // what could not be decoded, elsewhere the result is written as usual.
    for (const bool intoSourceFolder : {true, false}) {
        SCOPED_TRACE(intoSourceFolder);
        const std::string source = Source("cut.jpg", "JPEG damaged");
        TBatchProcess batch({source}, Steps, MainThread);
        batch.Options = Options();
        if (intoSourceFolder)
            batch.Options.DestFolder.clear();
        batch.ResultsMayReplaceSources = true;
        Run(batch);
        if (intoSourceFolder) {
            ASSERT_EQ(batch.ErrorCount(), 1);
            EXPECT_EQ(batch.ErrorList()[0], "[" + source + " --> ]  " + source +
                                                "\r\nThe source is damaged (Premature end of JPEG file); it is kept, "
                                                "not replaced by a result with missing parts\r\n");
            // The damaged source still holds its own bytes.
            EXPECT_EQ(ReadWholeFile(source), "JPEG damaged");
        } else {
            EXPECT_EQ(batch.ErrorCount(), 0);
            EXPECT_EQ(ReadWholeFile(Folder.Folder() + "out/cut.jpg"), "RESULT:JPEG damaged");
        }
    }
}

TEST_F(BatchProcessTest, ResultsThatWouldBeOneFileFailTheLaterFilesWhateverTheWorkers)
{
    const std::vector<std::string> sources = {Source("a.jpg", "JPEG a"), Source("bad.jpg", "garbage"),
                                              Source("b.jpg", "JPEG b"), Source("c.png", "IMG c")};
    // With a text prefix and no original name, every source would be named out/z.jpg.
    const std::string result = Folder.Folder() + "out/z.jpg";
    std::vector<std::string> firstErrors;
    for (const int32_t workers : {1, 3}) {
        SCOPED_TRACE(workers);
        std::filesystem::remove_all(Folder.Path() / "out");
        // With several workers the first file is read after the unreadable one has been, so a
        // later file's read ends first. (Waiting for a later readable file instead would hang
        // when the run has two workers: the unreadable file's worker waits for the first file's
        // number before it takes the next file.)
        std::promise<void> othersRead;
        // Shared, so the load hook can wait on it. It is set once per run, when bad.jpg is loaded.
        std::shared_future<void> othersReadSeen = othersRead.get_future().share();
        Steps.OnLoad = [&](const std::string& source) {
            if (workers > 1 && source == sources[0])
                othersReadSeen.wait();
            if (source == sources[1])
                othersRead.set_value();
        };
        TBatchProcess batch(sources, Steps, MainThread);
        batch.Options = Options();
        batch.Options.FNContOrig = false;
        batch.Options.FNPrefType = nkText;
        batch.Options.FNPrefix = "z";
        batch.ResultsMayReplaceSources = true;
        batch.WorkerCount = workers;
        Run(batch);

        EXPECT_EQ(OutputNames(), std::vector<std::string>{"z.jpg"});
        EXPECT_EQ(ReadWholeFile(result), "RESULT:JPEG a") << "the first file keeps the result";
        // The unreadable file's entry still shows z.jpg. The later readable files collide with
        // a.jpg, in listing order, for both worker counts.
        const std::vector<std::string> expected = {
            sources[1] + "  [ --> " + result + "]\r\nUnknown picture format\r\n",
            sources[2] + "  [ --> " + result + "]\r\nThe result " + result + " of " + sources[2] +
                " would replace the result of " + sources[0] + "\r\n",
            sources[3] + "  [ --> " + result + "]\r\nThe result " + result + " of " + sources[3] +
                " would replace the result of " + sources[0] + "\r\n",
        };
        EXPECT_EQ(batch.ErrorList(), expected);
    }
}

TEST_F(BatchProcessTest, ResultOntoASourceFailsItsFileWhenAnUnreadFileMovesTheNumbers)
{
    // Named as if every file were read, "a.jpg" would become "2a.jpg"; the unreadable first file
    // leaves it number 1, and "1a.jpg" is a source.
    const std::vector<std::string> sources = {Source("bad.jpg", "garbage"), Source("a.jpg", "JPEG a"),
                                              Source("1a.jpg", "JPEG 1a")};
    for (const int32_t workers : {1, 3}) {
        SCOPED_TRACE(workers);
        TBatchProcess batch(sources, Steps, MainThread);
        batch.Options = Options();
        batch.Options.DestFolder.clear();
        batch.Options.FNPrefType = nkNumber;
        batch.Options.FNPrefInitN = 1;
        batch.WorkerCount = workers;
        Run(batch);

        // 1a.jpg is not overwritten; read second with number 2, it gives 21a.jpg.
        EXPECT_EQ(ReadWholeFile(sources[2]), "JPEG 1a");
        EXPECT_EQ(ReadWholeFile(Folder.Folder() + "in/21a.jpg"), "RESULT:JPEG 1a");
        ASSERT_EQ(batch.ErrorCount(), 2);
        // bad.jpg reads nothing and takes no number, so a.jpg gets number 1 and would become
        // 1a.jpg, the third source. That is the second entry.
        EXPECT_EQ(batch.ErrorList()[1], sources[1] + "  [ --> " + sources[2] + "]\r\nThe result " + sources[2] +
                                            " of " + sources[1] + " would replace the source " + sources[2] + "\r\n");
        // Removed so that the next worker count starts from the same sources.
        std::filesystem::remove(Folder.Folder() + "in/21a.jpg");
    }
}

TEST_F(BatchProcessTest, ProgressReachesOneHundredAndLearnsTheShares)
{
    Profile = testing::WriteProfile(Folder, "profiles/resize.vxp", 1);
    // With a profile of one resize entry, each of the three files applies it once.
    Steps.ResizeEveryEntry = true;
    std::vector<std::string> sources = {Source("a.jpg", "JPEG"), Source("b.jpg", "JPEG"), Source("c.jpg", "JPEG")};
    TBatchProcess batch(sources, Steps, MainThread);
    batch.Options = Options();
    std::vector<int32_t> percents;
    std::vector<TTimeShares> sharesWhenResampling;
    int ownerCalls = 0;
    batch.ProgressWindowNotification = [&](const TBatchProcess& process) {
        // The overall percent must never go down between notifications.
        EXPECT_GE(process.State().OverallPercent, percents.empty() ? 0 : percents.back());
        percents.push_back(process.State().OverallPercent);
        if (process.State().Stage == TBatchStage::Resampling)
            sharesWhenResampling.push_back(process.State().Shares);
    };
    batch.OwnerNotification = [&](const TBatchProcess&) { ++ownerCalls; };
    Run(batch);

    EXPECT_EQ(Steps.ModificationsApplied, 3);
    ASSERT_FALSE(sharesWhenResampling.empty());
    // At the first resampling notification, the shares are still an even split, 0.5 and 0.5.
    EXPECT_EQ(sharesWhenResampling.front(), (TTimeShares{0.5f, 0.5f}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    // The owner is notified exactly once for each progress notification.
    EXPECT_EQ(ownerCalls, static_cast<int>(percents.size()));
    EXPECT_EQ(batch.State().ProcessedSize, batch.State().TotalSize);
    // Whatever shares the run learns, they still add up to 1.
    EXPECT_NEAR(batch.State().Shares.Compression + batch.State().Shares.Resampling, 1.0f, 1e-6f);
}

TEST_F(BatchProcessTest, EmptyListEndsAtOnce)
{
    // An empty list must still leave the batch finished and completed, which Run checks, with no
    // error entries.
    TBatchProcess batch({}, Steps, MainThread);
    batch.Options = Options();
    Run(batch);
    EXPECT_EQ(batch.ErrorCount(), 0);
}

TEST_F(BatchProcessTest, UploadFailureUsesTheUploadStatusLine)
{
    const std::string source = Source("a.jpg", "JPEG");
    TBatchProcess batch({source}, Steps, MainThread);
    batch.Options = Options();
    batch.Options.Upload = true;
    Run(batch);
    ASSERT_EQ(batch.ErrorCount(), 1);
    // An upload failure uses its own layout: "Cannot upload file" with the source, CRLF, then the
    // message and CRLF.
    EXPECT_EQ(batch.ErrorList()[0], "Cannot upload file " + source + "\r\nno service here\r\n");
}

}  // namespace
}  // namespace lumbrisk
