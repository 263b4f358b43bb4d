// Replacing a file as a whole: the bytes go to a temporary file in the destination's folder
// (named ".lbk-XXXXXX.tmp", common/temp_files.h), which is flushed to disk and then renamed over
// the destination, so readers see either the old file or the complete new one and a failure
// leaves the old file untouched. While it is written the temporary file is registered for
// removal on interruption (common/interrupt_cleanup.h).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/interrupt_cleanup.h"
#include "common/temp_files.h"

namespace lumbrisk {

class EFileWrite : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One temporary file on its way to `destination`. Errors are EFileWrite naming the destination,
// the step and the system's reason; the temporary file is closed and removed by the destructor
// unless Commit renamed it into place.
class TPendingFile {
public:
    explicit TPendingFile(const std::filesystem::path& destination);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    // For permissions and times; the caller must not close it.
    int Descriptor() const { return File_.Descriptor; }
    void Write(std::string_view bytes);
    // Throws EFileWrite naming `step` with the current errno when `succeeded` is false.
    void Check(bool succeeded, const char* step) const;
    // Flushes to disk, closes and renames over the destination.
    void Commit();

private:
    [[noreturn]] void Fail(const char* step, int error) const;

    std::filesystem::path Destination_;
    TOwnTemporaryFile File_;
    TRemoveOnInterrupt Registration_;
    bool Committed_ = false;
};

// Writes `bytes` to `destination` atomically. A new file gets the mode 0600 & ~umask applied
// by mkstemp; an existing file's permission bits are kept. Throws EFileWrite (with the system's
// reason) and removes the temporary file on any failure.
void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes);

// The same, the file ending with exactly `permissions` whatever the old one had. The temporary
// file starts at 0600, so the bytes are never open to others on the way.
void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes,
                         std::filesystem::perms permissions);

}  // namespace lumbrisk
