#include "batch/result_file.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "common/atomic_file.h"
#include "common/path_names.h"

namespace lumbrisk {
namespace {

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
    TPendingFile file(resultPath);
    file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    file.Check(::fchmod(file.Descriptor(), ResultMode(resultPath)) == 0, "set permissions");
    if (lastWriteTime) {
        const timespec times[2] = {{0, UTIME_OMIT}, *lastWriteTime};
        file.Check(::futimens(file.Descriptor(), times) == 0, "set the date");
    }
    file.Commit();
}

}  // namespace lumbrisk
