/*
 * Takes an exclusive flock in the constructor and gives it up by closing the descriptor in the
 * destructor, so the lock lasts exactly as long as the object.
 */
#include "common/file_lock.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace lumbrisk {

TFileLock::TFileLock(const std::filesystem::path& lockFilePath)
{
    // O_CLOEXEC keeps launched child processes from inheriting the descriptor, and with it the
    // lock.
    Descriptor_ = ::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Descriptor_ < 0)
        throw EFileLock("Cannot open lock file " + lockFilePath.string() + ": " + std::strerror(errno));
    // flock waits for the lock. A signal during the wait gives EINTR and the wait is retried. Any
    // other error closes the descriptor before throwing, because no destructor runs after a
    // constructor throws.
    while (::flock(Descriptor_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(Descriptor_);
        throw EFileLock("Cannot lock " + lockFilePath.string() + ": " + std::strerror(error));
    }
}

TFileLock::~TFileLock()
{
    // Closing the descriptor releases the lock.
    ::close(Descriptor_);
}

}  // namespace lumbrisk
