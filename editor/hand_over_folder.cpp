/*
 * Finds the folder for the hand-over socket and names the socket in it. The user's runtime folder
 * is used when it passes the privacy check. Otherwise a per-user folder in the temporary folder is
 * created if absent and then checked the same way. A folder that cannot be created, or that fails
 * the check, ends in EHandOverFolder rather than a path.
 */
#include "editor/hand_over_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace lumbrisk {

namespace {

// lstat rather than stat, so a symbolic link is judged by its own mode and is never taken for a
// directory.
bool IsPrivateFolder(const std::filesystem::path& folder)
{
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::filesystem::path AbsoluteFolderFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset or relative value counts as absent; a relative TMPDIR therefore falls back to /tmp.
    if (value == nullptr || value[0] != '/')
        return {};
    return value;
}

}  // namespace

std::filesystem::path HandOverFolder()
{
    if (const std::filesystem::path runtime = AbsoluteFolderFromEnvironment("XDG_RUNTIME_DIR");
        !runtime.empty() && IsPrivateFolder(runtime))
        return runtime;
    std::filesystem::path temporary = AbsoluteFolderFromEnvironment("TMPDIR");
    if (temporary.empty())
        temporary = "/tmp";
    const std::filesystem::path folder = temporary / ("lumbrisk-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        throw EHandOverFolder("Cannot create the folder " + folder.string());
    // A folder that was already there counts only when it is ours and closed to others: anyone
    // may create a name in a shared temporary folder first.
    if (!IsPrivateFolder(folder))
        throw EHandOverFolder("The folder " + folder.string() + " is not private to this user");
    return folder;
}

std::filesystem::path HandOverSocketPath()
{
    // Calls HandOverFolder on each use, so getting the path may create the folder or throw.
    return HandOverFolder() / ("lumbrisk-" + std::to_string(::getuid()) + ".handover");
}

}  // namespace lumbrisk
