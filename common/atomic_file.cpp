/*
 * Replaces files whole by writing a temporary file in the destination's folder and renaming it
 * over the destination once flushed. TPendingFile owns that file and its interrupt registration,
 * turns system failures into EFileWrite, and unlinks the file unless Commit finished. Both
 * WriteFileAtomically overloads run its steps in the same order (permissions, write, commit); they
 * differ only in where the permissions come from.
 */
#include "common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace lumbrisk {
namespace {

// Creating the file beside the destination keeps the rename within one filesystem, and temp-file
// errors become EFileWrite so callers catch a single type.
TOwnTemporaryFile CreateBeside(const std::filesystem::path& destination)
{
    try {
        return CreateOwnTemporaryFile(destination.parent_path().string());
    } catch (const ETempFile& error) {
        throw EFileWrite(error.what());
    }
}

}  // namespace

// For example, a replaced mode of 0104755 (regular file, set-user-ID) yields 0755, while a link or
// an absent entry yields the creation bits.
mode_t ReplacementPermissions(std::optional<mode_t> replacedMode, mode_t creationPermissions)
{
    if (replacedMode && S_ISREG(*replacedMode))
        return *replacedMode & 0777;
    return creationPermissions & 0777;
}

mode_t CreationPermissions()
{
    // The mask after "Umask:" is parsed as octal, so 022 gives 0644; without that line the result
    // falls back to 0644.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

// Registration_ is built after File_, in member order, so it receives the path of the file already
// created.
TPendingFile::TPendingFile(const std::filesystem::path& destination)
    : Destination_(destination), File_(CreateBeside(destination)), Registration_(File_.Path)
{
}

TPendingFile::~TPendingFile()
{
    // After Commit the descriptor is -1, so it is not closed twice.
    if (File_.Descriptor >= 0)
        ::close(File_.Descriptor);
    if (!Committed_)
        ::unlink(File_.Path.c_str());
}

void TPendingFile::Fail(const char* step, int error) const
{
    throw EFileWrite("Cannot write " + Destination_.string() + " (" + step + ": " + std::strerror(error) + ")");
}

void TPendingFile::Check(bool succeeded, const char* step) const
{
    if (!succeeded)
        Fail(step, errno);
}

void TPendingFile::TakeReplacedPermissions()
{
    struct stat replaced {};
    // lstat judges a symbolic link at the destination as a link, not as its target.
    const bool exists = ::lstat(Destination_.c_str(), &replaced) == 0;
    const mode_t permissions =
        ReplacementPermissions(exists ? std::optional<mode_t>(replaced.st_mode) : std::nullopt, CreationPermissions());
    Check(::fchmod(File_.Descriptor, permissions) == 0, "set permissions");
}

void TPendingFile::Write(std::string_view bytes)
{
    // Short writes resume from where they stopped; a zero count becomes EIO, since write set no
    // errno.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(File_.Descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            Fail("write", count < 0 ? errno : EIO);
        written += static_cast<std::size_t>(count);
    }
}

void TPendingFile::Commit()
{
    Check(::fsync(File_.Descriptor) == 0, "flush");
    const int descriptor = File_.Descriptor;
    File_.Descriptor = -1;  // closed once, whatever close answers
    Check(::close(descriptor) == 0, "close");
    // The rename follows only a successful flush and close, so any earlier failure leaves the
    // destination as it was and the destructor unlinks the temporary file.
    Check(::rename(File_.Path.c_str(), Destination_.c_str()) == 0, "rename");
    Committed_ = true;
}

void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes)
{
    TPendingFile file(destination);
    file.TakeReplacedPermissions();
    file.Write(bytes);
    file.Commit();
}

void WriteFileAtomically(const std::filesystem::path& destination, std::string_view bytes,
                         std::filesystem::perms permissions)
{
    TPendingFile file(destination);
    file.Check(::fchmod(file.Descriptor(), static_cast<mode_t>(permissions)) == 0, "set permissions");
    file.Write(bytes);
    file.Commit();
}

}  // namespace lumbrisk
