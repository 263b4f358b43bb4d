#include "imaging/row_bands.h"

#include <algorithm>
#include <atomic>

#include "common/band_schedule.h"

namespace lumbrisk {
namespace {

// Small enough to keep both cores busy to the end, large enough that claiming a band costs
// nothing next to its rows.
constexpr int32_t kBandRows = 16;

}  // namespace

int RowBandHelpers()
{
    return TBandSchedule::HelpersForThisMachine();
}

void RunInRowBands(int32_t rowCount, int helpers, const std::function<void(int32_t row, int worker)>& rowWork,
                   const std::function<void(int32_t rowsDone)>& report)
{
    const int32_t bandCount = (rowCount + kBandRows - 1) / kBandRows;
    if (bandCount <= 0)
        return;
    std::atomic<int32_t> rowsDone{0};
    TBandSchedule schedule(bandCount, bandCount > 1 ? helpers : 0, true, [&](int32_t band, int worker) {
        const int32_t last = std::min((band + 1) * kBandRows, rowCount);
        for (int32_t row = band * kBandRows; row < last; ++row)
            rowWork(row, worker);
        rowsDone += last - band * kBandRows;
    });
    schedule.AwaitThrough(bandCount - 1, [&] { report(rowsDone.load()); });
    // The helpers may have done every band before this thread took one, without a report.
    report(rowCount);
}

}  // namespace lumbrisk
