// Replacing a file as a whole: the bytes go to a temporary file in the destination's folder,
// which is flushed to disk and then renamed over the destination, so readers see either the
// old file or the complete new one and a failure leaves the old file untouched.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace lumbrisk {

class EFileWrite : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` to `destination` atomically. A new file gets the mode 0600 & ~umask applied
// by mkstemp; an existing file's permission bits are kept. Throws EFileWrite (with the system's
// reason) and removes the temporary file on any failure.
void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes);

}  // namespace lumbrisk
