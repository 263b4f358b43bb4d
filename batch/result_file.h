// Writing a batch result: the folder is created with its parents, the bytes go to a temporary
// file beside the result (common/atomic_file.h: a short fixed-length name of ours, removed on
// SIGINT/SIGTERM/SIGHUP once InstallInterruptCleanup ran), which gets the permissions of the
// regular file it replaces without set-ID and sticky bits, or those of a new file
// (ReplacementPermissions), and the source's time when asked, and is then renamed over the
// result; a symbolic link at the result's place is replaced itself, its target untouched. A
// failure or an interruption never leaves a partial result and never touches the file being
// replaced, the source included. Temporary files a killed run left are cleared by RemoveStaleTemporaryFiles
// (common/temp_files.h) and never listed as sources.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

namespace lumbrisk {

// The last-write time of a file, or nothing when it cannot be read.
std::optional<timespec> LastWriteTime(const std::string& path);

// Throws EFileWrite (common/atomic_file.h) with the system's reason.
void WriteResultFile(const std::string& resultPath, std::span<const uint8_t> bytes,
                     const std::optional<timespec>& lastWriteTime);

}  // namespace lumbrisk
