/*
 * Picks how many files a batch run processes at once. The requested count is capped by the cores
 * and then by the memory left for that many workers. An upload run is forced to one worker, the
 * count is limited to the number of files, and it is raised to at least one. MachineWorkerLimits
 * reads the cores and memory that this calculation needs.
 */
#include "batch/batch_workers.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <thread>

namespace lumbrisk {

int32_t BatchWorkerCount(int32_t requested, std::size_t files, bool upload, const TBatchWorkerLimits& limits)
{
    const int64_t cores = std::max(limits.Cores, 1);
    int64_t workers = requested > 0 ? std::min<int64_t>(requested, cores) : cores;
    // The cap is skipped when the memory or the limit is 0 or unlimited; 16 GiB at 4 GiB each
    // allows 4.
    if (limits.PhysicalMemory > 0 && limits.MemoryLimit > 0 &&
        limits.MemoryLimit != std::numeric_limits<uint64_t>::max())
        workers = std::min<int64_t>(
            workers, static_cast<int64_t>(std::min<uint64_t>(limits.PhysicalMemory / limits.MemoryLimit, INT32_MAX)));
    if (upload)
        workers = 1;
    workers = std::min<int64_t>(workers, static_cast<int64_t>(std::min<std::size_t>(files, INT32_MAX)));
    // Zero files make the count 0 at the previous step, and this raises it back to 1.
    return static_cast<int32_t>(std::max<int64_t>(workers, 1));
}

TBatchWorkerLimits MachineWorkerLimits(uint64_t memoryLimit)
{
    TBatchWorkerLimits limits;
    limits.Cores = static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
    limits.MemoryLimit = memoryLimit;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // PhysicalMemory stays 0 when sysconf fails, which turns off the memory cap.
    if (pages > 0 && pageSize > 0)
        limits.PhysicalMemory = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    return limits;
}

}  // namespace lumbrisk
