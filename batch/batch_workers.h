// How many files a batch run works on at once. Each worker holds one file's pictures, so the
// count is kept within the processor cores and within the memory the machine has for that
// many pictures at the working-memory limit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumbrisk {

struct TBatchWorkerLimits {
    int32_t Cores = 1;            // processor cores the run may use (at least 1)
    uint64_t MemoryLimit = 0;     // bytes one file's pictures may need (WorkingMemoryLimitBytes)
    uint64_t PhysicalMemory = 0;  // the machine's memory in bytes; 0 when unknown
};

// The workers of a run of `files` files: `requested` (0 or less: one per core), at most the
// cores, at most PhysicalMemory / MemoryLimit (the pictures of every worker at the limit fit
// in memory; no cap from memory when either is unknown or unlimited), one for an upload run
// (each upload takes the identifiers the one before it received), never more than the files
// and never fewer than one.
int32_t BatchWorkerCount(int32_t requested, std::size_t files, bool upload, const TBatchWorkerLimits& limits);

// The limits of this machine for a working-memory limit in bytes.
TBatchWorkerLimits MachineWorkerLimits(uint64_t memoryLimit);

}  // namespace lumbrisk
