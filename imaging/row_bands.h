// Independent rows of a pixel operation shared between helper threads and the calling thread.
// Each row is computed exactly as a single thread would, so results do not depend on the
// number of threads.
#pragma once

#include <cstdint>
#include <functional>

namespace lumbrisk {

// Helper threads worth starting on this machine for row bands (one less than its cores).
int RowBandHelpers();

// Calls rowWork(row, worker) once for every row 0..rowCount − 1, in bands of rows over
// `helpers` helper threads and this thread; worker is 0 on this thread and 1..helpers on the
// helpers, so it can index per-thread scratch. report(rows done so far) runs on this thread as
// bands finish and always once at the end with rowCount (no rows: no report); it may throw (cancellation), which stops
// the helpers after their current band and leaves here. A failure of rowWork on any thread is rethrown here.
void RunInRowBands(int32_t rowCount, int helpers, const std::function<void(int32_t row, int worker)>& rowWork,
                   const std::function<void(int32_t rowsDone)>& report);

}  // namespace lumbrisk
