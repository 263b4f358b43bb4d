/*
 * Tests RunInRowBands, which calls a row callback for every row across helpers + 1 numbered
 * workers and reports progress through a second callback. It checks that every row is covered
 * once, the per-worker counts and the order of reports, and that exceptions from a row or a report
 * reach the caller.
 */
#include "imaging/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "common/cancellation.h"

namespace lumbrisk {
namespace {

TEST(RunInRowBands, EveryRowOnceOnItsWorkersScratchWhateverTheHelpers)
{
    for (const int helpers : {0, 1, 3}) {
        for (const int32_t rowCount : {0, 1, 15, 16, 17, 1000}) {
            // Atomic counters, since the workers bump them at the same time.
            std::vector<std::atomic<int32_t>> visits(static_cast<size_t>(rowCount));
            std::vector<int32_t> rowsOfWorker(static_cast<size_t>(helpers) + 1, 0);
            int32_t lastReport = 0;
            RunInRowBands(
                rowCount, helpers,
                [&](int32_t row, int worker) {
                    ++visits[static_cast<size_t>(row)];
                    ++rowsOfWorker[static_cast<size_t>(worker)];  // each worker number is one thread
                },
                [&](int32_t rowsDone) {
                    // Reports never go backwards, and the last one equals the row count, including
                    // when that count is 0.
                    EXPECT_GE(rowsDone, lastReport);
                    lastReport = rowsDone;
                });
            for (const auto& count : visits)
                EXPECT_EQ(count.load(), 1) << helpers << " helpers, " << rowCount << " rows";
            int32_t total = 0;
            for (const int32_t rows : rowsOfWorker)
                total += rows;
            EXPECT_EQ(total, rowCount);
            EXPECT_EQ(lastReport, rowCount);
        }
    }
}

TEST(RunInRowBands, FailuresAndCancellationLeaveOnTheCallingThread)
{
    // A row that throws makes RunInRowBands rethrow the same exception type to its caller.
    EXPECT_THROW(RunInRowBands(
                     500, 2,
                     [](int32_t row, int) {
                         if (row == 300)
                             throw std::runtime_error("row failed");
                     },
                     [](int32_t) {}),
                 std::runtime_error);

    // However fast the helpers are, the calling thread hears of the rows at least once, so a
    // cancellation raised by the report always leaves.
    for (int round = 0; round < 20; ++round)
        EXPECT_THROW(RunInRowBands(
                         2000, 2, [](int32_t, int) {}, [](int32_t) { throw ECancelled(); }),
                     ECancelled);
}

}  // namespace
}  // namespace lumbrisk
