// Temporary files: the folder ($TMPDIR, or /tmp) and new unique files in it. Every new name is
// created on disk (empty, mode 0600) by mkstemp at the moment it is chosen, so no other process
// can take or plant the same name.
#pragma once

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

}  // namespace lumbrisk
