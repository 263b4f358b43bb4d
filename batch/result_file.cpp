#include "batch/result_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/path_names.h"

namespace lumbrisk {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error)
{
    throw EFileWrite(what + " " + path + ": " + std::strerror(error));
}

// The process's file-creation mask, read without changing it (umask() would, for all threads).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// A result keeps the permissions of the file it replaces; a new one gets what creating it
// would have given.
mode_t ResultMode(const std::string& resultPath)
{
    struct stat existing {};
    if (::stat(resultPath.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

}  // namespace

std::optional<timespec> LastWriteTime(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mtim;
}

void WriteResultFile(const std::string& resultPath, std::span<const uint8_t> bytes,
                     const std::optional<timespec>& lastWriteTime)
{
    const std::string folder(FolderPart(resultPath));
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw EFileWrite("Cannot create the folder " + folder + ": " + error.message());
    }
    std::string temporary = folder + "." + std::string(FileNamePart(resultPath)) + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        Fail("Cannot create a file in", folder.empty() ? std::string(".") : folder, errno);
    auto abandon = [&](const std::string& what) {
        const int error = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        Fail(what, resultPath, error);
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            abandon("Cannot write");
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fchmod(descriptor, ResultMode(resultPath)) != 0)
        abandon("Cannot set the permissions of");
    if (lastWriteTime) {
        const timespec times[2] = {{0, UTIME_OMIT}, *lastWriteTime};
        if (::futimens(descriptor, times) != 0)
            abandon("Cannot set the date of");
    }
    if (::fsync(descriptor) != 0)
        abandon("Cannot write");
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Cannot write", resultPath, error);
    }
    if (::rename(temporary.c_str(), resultPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Cannot replace", resultPath, error);
    }
}

}  // namespace lumbrisk
