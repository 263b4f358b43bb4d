// Temporary files: the folder ($TMPDIR, or /tmp) and new unique files in it, and the files a
// result is written to beside its destination before the rename. Every new name is created on
// disk (empty, mode 0600) by mkstemp at the moment it is chosen, so no other process can take
// or plant the same name.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumbrisk {

class ETempFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $TMPDIR when it is set and not empty, otherwise "/tmp"; with a trailing "/".
std::string TempFolder();

// Creates a new empty file "KTX" + six unique characters in TempFolder() and returns its path.
// Throws ETempFile when no file can be created.
std::string NewTempFileName();

// The same with `extension` (which includes its dot) at the end of the name: the file that is
// created is the one returned, so no extension-less leftover stays behind.
std::string NewTempFileNameWithExt(std::string_view extension);

// The name of every temporary file written beside a destination: ".lbk-" + six characters +
// ".tmp", 15 bytes whatever the destination's name, so any name the file system takes can be
// written, and a later run recognises the file as ours.
bool IsOwnTemporaryFileName(std::string_view name);

// A new file named by that pattern in `folder` ("" for the current folder, with or without a
// trailing "/"), open for writing, close-on-exec, mode 0600, and holding an exclusive flock
// until it is closed, which tells RemoveStaleTemporaryFiles that a writer is alive. The caller
// owns the descriptor. Throws ETempFile with the system's reason.
struct TOwnTemporaryFile {
    int Descriptor = -1;
    std::string Path;
};
TOwnTemporaryFile CreateOwnTemporaryFile(std::string_view folder);

// Removes from `folder` (not its subfolders) the regular files of the pattern above that belong
// to this user, were last written before `runStart` and are not locked by a writer: what a
// killed run left behind. Files that cannot be examined or removed are left alone.
void RemoveStaleTemporaryFiles(std::string_view folder, std::chrono::system_clock::time_point runStart);

}  // namespace lumbrisk
