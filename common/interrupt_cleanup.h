// Removing the files being written when the process is told to stop. A result is written to a
// temporary file and renamed into place; SIGINT, SIGTERM or SIGHUP in between would otherwise
// leave the temporary file behind. While a temporary file is written its path sits in a fixed
// slot table; the handler unlinks every registered path (unlink is async-signal-safe, the
// slots are lock-free atomics and preallocated buffers), then restores the default action and
// raises the signal again, so the process ends the way it would have without us.
#pragma once

#include <string>

namespace lumbrisk {

// Installs the handler for SIGINT, SIGTERM and SIGHUP. A signal the process ignores (a
// program started with nohup) stays ignored. Safe to call more than once.
void InstallInterruptCleanup();

// Registers one path for removal on interruption, for the object's lifetime. Several threads
// may each hold registrations. When every slot is taken or the path is too long the file is
// simply not registered: the next run's stale-file removal clears it.
class TRemoveOnInterrupt {
public:
    explicit TRemoveOnInterrupt(const std::string& path);
    ~TRemoveOnInterrupt();
    TRemoveOnInterrupt(const TRemoveOnInterrupt&) = delete;
    TRemoveOnInterrupt& operator=(const TRemoveOnInterrupt&) = delete;

private:
    int Slot_ = -1;
};

}  // namespace lumbrisk
