// How many files a batch works on at once: the request, within the cores and the memory the
// working-memory limit leaves room for; and a run that asks for more workers than that never
// has more files in work.
#include "batch/batch_workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/preferences.h"
#include "tests/batch/batch_test_support.h"

namespace lumbrisk {
namespace {

using testing::TFakeFileSteps;
using testing::TScratchFolder;

constexpr uint64_t kGiB = uint64_t{1} << 30;
// Stands for no working-memory limit at all, as the "no memory limit" case shows.
constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

TEST(BatchWorkersTest, RequestCappedByCoresMemoryFilesAndUploads)
{
    // Limits hold the cores, the working-memory limit and the physical memory, in that order.
    // Memory allows physical memory over the limit, rounded down: 7 GiB over 2 GiB allows 3. A
    // result of 0 still runs one worker, and unknown memory sets no memory cap. A request of zero
    // or less means one per core, then the file count caps the workers, uploads allow one, and
    // unknown cores give one.
    const struct {
        const char* Case;
        int32_t Requested;
        std::size_t Files;
        bool Upload;
        TBatchWorkerLimits Limits;
        int32_t Expected;
    } cases[] = {
        {"one per core", 0, 100, false, {8, 155u << 20, 64 * kGiB}, 8},
        {"negative is one per core", -3, 100, false, {8, 155u << 20, 64 * kGiB}, 8},
        {"request below the cores", 3, 100, false, {8, 155u << 20, 64 * kGiB}, 3},
        {"request above the cores", 16, 100, false, {4, 155u << 20, 64 * kGiB}, 4},
        {"memory for three pictures", 16, 100, false, {8, 2 * kGiB, 7 * kGiB}, 3},
        {"memory for one picture", 0, 100, false, {8, 2 * kGiB, 3 * kGiB}, 1},
        {"memory for none still runs one", 0, 100, false, {8, 8 * kGiB, 2 * kGiB}, 1},
        {"no memory limit", 0, 100, false, {8, kNoLimit, 2 * kGiB}, 8},
        {"memory unknown", 0, 100, false, {8, 2 * kGiB, 0}, 8},
        {"fewer files", 0, 2, false, {8, 155u << 20, 64 * kGiB}, 2},
        {"no files", 0, 0, false, {8, 155u << 20, 64 * kGiB}, 1},
        {"upload", 8, 100, true, {8, 155u << 20, 64 * kGiB}, 1},
        {"huge request", std::numeric_limits<int32_t>::max(), 100, false, {2, 0, 0}, 2},
        {"cores unknown", 0, 100, false, {0, 155u << 20, 64 * kGiB}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchWorkerCount(c.Requested, c.Files, c.Upload, c.Limits), c.Expected) << c.Case;
}

TEST(BatchWorkersTest, TheMachineLimitsKnowItsCoresAndMemory)
{
    // The limit passed in comes back unchanged as MemoryLimit, while the cores and memory are read
    // from the machine.
    const TBatchWorkerLimits limits = MachineWorkerLimits(kGiB);
    EXPECT_GE(limits.Cores, 1);
    EXPECT_GT(limits.PhysicalMemory, 0u);
    EXPECT_EQ(limits.MemoryLimit, kGiB);
}

// Files in work at once, seen from the per-file steps: each load waits until a third file is
// loaded alongside or a moment has passed, so a run with more workers than allowed is caught.
class TCountingSteps : public TFakeFileSteps {
public:
    TCountingSteps()
    {
        // Counts the file as in work and records the peak. It then waits up to 200 ms for more
        // than two files to be loaded at once, so surplus workers have time to load too and push
        // the peak past the allowed count.
        OnLoad = [this](const std::string&) {
            std::unique_lock lock(Mutex_);
            ++InWork_;
            Peak = std::max(Peak, InWork_);
            Changed_.notify_all();
            Changed_.wait_for(lock, std::chrono::milliseconds(200), [this] { return InWork_ > 2; });
        };
        // A file leaves the count when compression begins, so the peak covers loading through the
        // start of compression.
        OnCompress = [this](const std::string&) {
            std::lock_guard lock(Mutex_);
            --InWork_;
        };
    }
    int32_t Peak = 0;

private:
    // Separate from the base class's lock. It guards InWork_ and Peak and pairs with Changed_ for
    // the wait in OnLoad.
    std::mutex Mutex_;
    std::condition_variable Changed_;
    int32_t InWork_ = 0;
};

TEST(BatchWorkersTest, ARunAskingForManyWorkersKeepsWithinTheCapsOfTheMachine)
{
    // No memory limit here, so each case below can derive its own limit from the machine's
    // physical memory.
    const TBatchWorkerLimits machine = MachineWorkerLimits(kNoLimit);
    // Half the physical memory as the limit leaves room for two pictures and the whole of it for
    // one. With no limit, only the cores cap the count.
    const struct {
        const char* Case;
        int64_t Preference;
        int32_t Allowed;
    } cases[] = {
        {"no memory limit: the cores", 0, machine.Cores},
        {"a limit of half the memory: two", static_cast<int64_t>(machine.PhysicalMemory / 2), 2},
        {"a limit of the whole memory: one", static_cast<int64_t>(machine.PhysicalMemory), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TScratchFolder folder;
        std::vector<std::string> files;
        for (int index = 0; index < 6; ++index)
            files.push_back(folder.WriteFile("in/" + std::to_string(index) + ".jpg", "JPEG").string());
        TCountingSteps steps;
        TMainThreadQueue mainThread;
        TBatchProcess batch(files, steps, mainThread);
        batch.Options.DestFolder = folder.Folder() + "out/";
        batch.Options.ProfileFile = testing::WriteProfile(folder, "p.vxp");
        batch.Options.FNContOrig = true;
        batch.Preferences.WorkingMemoryLimit = c.Preference;
        // Asks far beyond any case's cap, so Peak shows whether the run holds to the machine's
        // limits.
        batch.WorkerCount = 64;
        batch.Start();
        batch.WaitServing(mainThread);
        EXPECT_EQ(batch.ErrorCount(), 0);
        // Peak can stay below the allowed count when workers finish before others load, so only an
        // upper bound and a floor of one are checked.
        EXPECT_LE(steps.Peak, c.Allowed);
        EXPECT_GE(steps.Peak, 1);
    }
}

}  // namespace
}  // namespace lumbrisk
