/*
 * Opens without blocking, checks the type on the open descriptor itself, and only then makes a
 * regular file's descriptor blocking before handing it to TRegularFile.
 */
#include "common/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lumbrisk {

TRegularFile TRegularFile::OpenForReading(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        throw EFileOpen("Cannot open file " + path + ": " + std::strerror(error), error);
    }
    // errno is saved before close, which may change it, so the message keeps the failing call's
    // reason.
    const auto failWithSystemError = [&] {
        const int error = errno;
        ::close(descriptor);
        throw EFileOpen("Cannot open file " + path + ": " + std::strerror(error), error);
    };
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        failWithSystemError();
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throw EFileOpen(path + " is not a regular file", 0);
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    // Clears only O_NONBLOCK and keeps the other status flags.
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
        failWithSystemError();
    return TRegularFile(descriptor, status);
}

TRegularFile::~TRegularFile()
{
    if (Descriptor_ >= 0)
        ::close(Descriptor_);
}

TRegularFile::TRegularFile(TRegularFile&& other) noexcept : Descriptor_(other.Descriptor_), Status_(other.Status_)
{
    // Marks the source empty so that its destructor does not close the moved descriptor.
    other.Descriptor_ = -1;
}

}  // namespace lumbrisk
