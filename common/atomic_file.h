// Replacing a file as a whole: the bytes go to a temporary file in the destination's folder
// (named ".lbk-XXXXXX.tmp", common/temp_files.h), which is flushed to disk and then renamed over
// the destination, so readers see either the old file or the complete new one and a failure
// leaves the old file untouched. While it is written the temporary file is registered for
// removal on interruption (common/interrupt_cleanup.h).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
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
    // Gives the file the permissions of ReplacementPermissions for what stands at the
    // destination now.
    void TakeReplacedPermissions();
    // Flushes to disk, closes and renames over the destination.
    void Commit();

private:
    [[noreturn]] void Fail(const char* step, int error) const;

    std::filesystem::path Destination_;
    TOwnTemporaryFile File_;
    TRemoveOnInterrupt Registration_;
    bool Committed_ = false;
};

// The permission bits of a file written over a directory entry whose lstat mode is
// `replacedMode` (type bits included; none when nothing stands there). A regular file's
// read, write and execute bits are kept, never its set-user-ID, set-group-ID or sticky bits
// (a replaced file may have been given them by someone else, or be a hard link to a program).
// Anything else gets `creationPermissions`: the rename replaces a symbolic link itself, so its
// target neither is touched nor lends its mode.
mode_t ReplacementPermissions(std::optional<mode_t> replacedMode, mode_t creationPermissions);

// What creating a file gives: 0666 less the process's file-creation mask (read without
// changing it, as umask() would for every thread).
mode_t CreationPermissions();

// Writes `bytes` to `destination` atomically, with the permissions of ReplacementPermissions
// (CreationPermissions for a new file). Throws EFileWrite (with the system's reason) and
// removes the temporary file on any failure.
void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes);

// The same, the file ending with exactly `permissions` whatever the old one had. The temporary
// file starts at 0600, so the bytes are never open to others on the way.
void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes,
                         std::filesystem::perms permissions);

}  // namespace lumbrisk
