/*
 * Creates uniquely named temporary files with mkostemps and clears away the ones a previous run
 * left beside its destinations. Files from CreateOwnTemporaryFile hold an exclusive flock for as
 * long as their descriptor stays open. RemoveStaleTemporaryFiles uses that lock, the file's owner
 * and its modification time to tell a live writer from a leftover, and it uses
 * IsOwnTemporaryFileName to keep away from any name outside the pattern.
 */
#include "common/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/path_names.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kOwnPrefix = ".lbk-";
constexpr std::string_view kOwnSuffix = ".tmp";
constexpr std::size_t kUniquePartLength = 6;  // what mkstemp replaces

// Only letters and digits may fill the unique part, so a name with any other byte in those six
// places is never taken as ours.
bool IsUniqueCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

// A file of ours left by a run that ended: no writer holds its lock, and it was last written
// before this run started.
bool IsStale(const std::string& path, const struct stat& named, std::chrono::system_clock::time_point runStart)
{
    const auto written =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(named.st_mtim.tv_sec) + std::chrono::nanoseconds(named.st_mtim.tv_nsec)));
    // A file written at or after the run's start may belong to a writer of this run, so it is kept
    // without being opened.
    if (written >= runStart)
        return false;
    // O_NOFOLLOW makes the open fail if the name became a symbolic link after lstat, and the
    // device and inode check below rejects any other file put in its place.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat opened {};
    const bool sameFile =
        ::fstat(descriptor, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    // The non-blocking exclusive lock is granted only when no other open descriptor holds a lock
    // on the file; closing this descriptor drops the lock again.
    const bool unlocked = sameFile && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return unlocked;
}

}  // namespace

std::string TempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return IncludeTrailingSeparator(folder != nullptr && folder[0] != '\0' ? folder : "/tmp");
}

std::string NewTempFileNameWithExt(std::string_view extension)
{
    if (extension.find(kPathSeparator) != std::string_view::npos)
        throw ETempFile("A temporary file extension cannot hold \"/\"");
    std::string path = TempFolder() + "KTX" + "XXXXXX" + std::string(extension);
    // mkostemps fills in, through path.data(), the six "X" that come before the last
    // extension.size() bytes, and it creates the file at the same moment, so no other process can
    // take the returned name.
    const int descriptor = ::mkostemps(path.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (descriptor < 0)
        throw ETempFile("Cannot create a temporary file in " + TempFolder() + ": " + std::strerror(errno));
    ::close(descriptor);
    return path;
}

std::string NewTempFileName()
{
    return NewTempFileNameWithExt({});
}

bool IsOwnTemporaryFileName(std::string_view name)
{
    if (name.size() != kOwnPrefix.size() + kUniquePartLength + kOwnSuffix.size() || !name.starts_with(kOwnPrefix) ||
        !name.ends_with(kOwnSuffix))
        return false;
    for (const char character : name.substr(kOwnPrefix.size(), kUniquePartLength))
        if (!IsUniqueCharacter(character))
            return false;
    return true;
}

TOwnTemporaryFile CreateOwnTemporaryFile(std::string_view folder)
{
    TOwnTemporaryFile file;
    file.Path = IncludeTrailingSeparator(folder) + std::string(kOwnPrefix) + std::string(kUniquePartLength, 'X') +
                std::string(kOwnSuffix);
    file.Descriptor = ::mkostemps(file.Path.data(), static_cast<int>(kOwnSuffix.size()), O_CLOEXEC);
    if (file.Descriptor < 0) {
        // errno is saved at once, so building the message cannot change the reason reported.
        const int error = errno;
        throw ETempFile("Cannot create a file in " + (folder.empty() ? std::string(".") : std::string(folder)) + ": " +
                        std::strerror(error));
    }
    // Nobody else has the new file open, so the lock is granted at once.
    ::flock(file.Descriptor, LOCK_EX | LOCK_NB);
    return file;
}

void RemoveStaleTemporaryFiles(std::string_view folder, std::chrono::system_clock::time_point runStart)
{
    const std::string prefix = IncludeTrailingSeparator(folder);
    DIR* directory = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        if (!IsOwnTemporaryFileName(entry->d_name))
            continue;
        const std::string path = prefix + entry->d_name;
        struct stat named {};
        // lstat does not follow links, so only a regular file owned by the effective user reaches
        // the staleness test.
        if (::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_uid == ::geteuid() &&
            IsStale(path, named, runStart))
            ::unlink(path.c_str());
    }
    ::closedir(directory);
}

}  // namespace lumbrisk
