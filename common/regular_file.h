// Opening a file that must be a regular file for reading. A FIFO, socket or device put where a
// listed file was would block the open or the reads forever, or never reach an end, so the open
// itself never waits (O_NONBLOCK), the open descriptor's own status decides (no window between
// a check of the name and the open), and only a regular file becomes blocking for its reads.
#pragma once

#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace lumbrisk {

class EFileOpen : public std::runtime_error {
public:
    EFileOpen(const std::string& message, int systemError) : std::runtime_error(message), SystemError_(systemError) {}
    // errno of the failed call; 0 when the file opened but is not a regular file.
    int SystemError() const { return SystemError_; }

private:
    int SystemError_;
};

// An open descriptor of a regular file (O_RDONLY, close-on-exec, blocking), closed with the object.
class TRegularFile {
public:
    // Follows symbolic links. Throws EFileOpen: "Cannot open file <path>: <reason>" or
    // "<path> is not a regular file".
    static TRegularFile OpenForReading(const std::string& path);

    ~TRegularFile();
    TRegularFile(TRegularFile&& other) noexcept;
    TRegularFile& operator=(TRegularFile&&) = delete;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    int Descriptor() const { return Descriptor_; }
    // The descriptor's status when it was opened (size, times, owner).
    const struct stat& Status() const { return Status_; }

private:
    TRegularFile(int descriptor, const struct stat& status) : Descriptor_(descriptor), Status_(status) {}

    int Descriptor_;
    struct stat Status_;
};

}  // namespace lumbrisk
