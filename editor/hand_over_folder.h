// Where the running copy listens for hand-overs: a socket in a folder that only this user can
// enter, so another user can neither listen in a copy's place nor inject file names.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace lumbrisk {

// No folder closed to other users could be found or made for the hand-over socket.
class EHandOverFolder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $XDG_RUNTIME_DIR when it is an absolute path to a folder (not a link) owned by this user
// with no access for group and others; otherwise "lumbrisk-<uid>" in $TMPDIR (absolute) or
// /tmp, created with mode 0700 when missing and checked the same way. Throws EHandOverFolder
// when the folder found fails the check.
std::filesystem::path HandOverFolder();

// The socket of this user's running copy: "lumbrisk-<uid>.handover" in HandOverFolder().
std::filesystem::path HandOverSocketPath();

}  // namespace lumbrisk
