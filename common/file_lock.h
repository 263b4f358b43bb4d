// An exclusive advisory lock (flock) on a lock file, held for the lifetime of the object. The
// lock file itself is never replaced, so it stays the meeting point of every process while
// the file it guards is renamed over.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace lumbrisk {

class EFileLock : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFileLock {
public:
    // Creates the lock file when needed (mode 0600) and waits until the lock is ours. Throws
    // EFileLock when the file cannot be opened or locked.
    explicit TFileLock(const std::filesystem::path& lockFilePath);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int Descriptor_ = -1;
};

}  // namespace lumbrisk
