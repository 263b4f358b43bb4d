// A run told to stop while a result is being written leaves no temporary file behind. Each
// case runs in a child process that the signal ends; the parent checks the folder afterwards.
#include "common/interrupt_cleanup.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/atomic_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

class InterruptCleanupTest : public ::testing::Test {
protected:
    // The child is forked from this point, so it writes into the parent's scratch folder.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(InterruptCleanupTest, TheFileBeingWrittenIsRemovedAndTheSignalStillEndsTheProcess)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        TScratchFolder folder;
        const std::filesystem::path result = folder.Path() / "result.jpg";
        folder.WriteFile("result.jpg", "the old result");
        EXPECT_EXIT(
            {
                InstallInterruptCleanup();
                TPendingFile file(result);
                file.Write("half of the new result");
                std::raise(signalNumber);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << signalNumber;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1) << signalNumber;
        EXPECT_EQ(testing::ReadWholeFile(result), "the old result");
    }
}

TEST_F(InterruptCleanupTest, ManyFilesAtOnceAreAllRemovedAndFinishedOnesAreKept)
{
    TScratchFolder folder;
    EXPECT_EXIT(
        {
            InstallInterruptCleanup();
            WriteFileAtomically(folder.Path() / "finished.jpg", "complete");
            std::vector<std::unique_ptr<TPendingFile>> files;
            for (int index = 0; index < 8; ++index)
                files.push_back(std::make_unique<TPendingFile>(folder.Path() / ("result" + std::to_string(index))));
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_EQ(testing::ReadWholeFile(folder.Path() / "finished.jpg"), "complete");
}

TEST_F(InterruptCleanupTest, AnIgnoredSignalStaysIgnored)
{
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            InstallInterruptCleanup();
            std::raise(SIGHUP);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace lumbrisk
