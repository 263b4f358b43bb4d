// Scheduling priorities of worker threads, as nice values of the calling thread.
#pragma once

#include <cstdint>

namespace lumbrisk {

enum class TThreadPriority : uint8_t { Lowest, Lower, Normal, Higher, Highest };

// A stored priority setting: 0 lowest, 1 lower, 3 higher, 4 highest, anything else normal.
TThreadPriority ThreadPriorityOfSetting(int32_t setting);

// The nice value of a priority: 15, 5, 0, −5, −15 (lower is more urgent).
int NiceValueOf(TThreadPriority priority);

// Gives the calling thread the nice value of `priority`. An unprivileged process may not raise
// its priority; that refusal leaves the thread as it was and is not an error. Returns whether
// the value was taken.
bool SetCurrentThreadPriority(TThreadPriority priority);

}  // namespace lumbrisk
