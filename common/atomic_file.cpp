#include "common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumbrisk {
namespace {

[[noreturn]] void ThrowWriteError(const std::filesystem::path& destination, const char* step, int error)
{
    throw EFileWrite("Cannot write " + destination.string() + " (" + step + ": " + std::strerror(error) + ")");
}

// Removes the temporary file unless it was renamed into place.
class TTemporaryFileGuard {
public:
    explicit TTemporaryFileGuard(std::string path) : Path_(std::move(path)) {}
    ~TTemporaryFileGuard()
    {
        if (!Path_.empty())
            ::unlink(Path_.c_str());
    }
    TTemporaryFileGuard(const TTemporaryFileGuard&) = delete;
    TTemporaryFileGuard& operator=(const TTemporaryFileGuard&) = delete;
    void Release() { Path_.clear(); }

private:
    std::string Path_;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes)
{
    std::string temporaryPath = destination.string() + ".XXXXXX";
    const int descriptor = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0)
        ThrowWriteError(destination, "create temporary file", errno);
    TTemporaryFileGuard guard(temporaryPath);

    int failure = 0;
    const char* failedStep = nullptr;
    struct stat existing {};
    if (::stat(destination.c_str(), &existing) == 0 && ::fchmod(descriptor, existing.st_mode & 07777) != 0) {
        failure = errno;
        failedStep = "set permissions";
    }
    for (std::size_t written = 0; failure == 0 && written < bytes.size();) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            failure = count < 0 ? errno : EIO;
            failedStep = "write";
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    if (failure == 0 && ::fsync(descriptor) != 0) {
        failure = errno;
        failedStep = "flush";
    }
    if (::close(descriptor) != 0 && failure == 0) {
        failure = errno;
        failedStep = "close";
    }
    if (failure != 0)
        ThrowWriteError(destination, failedStep, failure);
    if (::rename(temporaryPath.c_str(), destination.c_str()) != 0)
        ThrowWriteError(destination, "rename", errno);
    guard.Release();
}

}  // namespace lumbrisk
