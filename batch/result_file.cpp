/*
 * Reads a file's last-write time, and writes a result by creating its folder, filling a pending
 * file, giving it the replaced file's permissions and optionally a date, and committing it last.
 */
#include "batch/result_file.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

#include "common/atomic_file.h"
#include "common/path_names.h"

namespace lumbrisk {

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
    file.TakeReplacedPermissions();
    if (lastWriteTime) {
        // UTIME_OMIT leaves the access time untouched, so only the modification time is set, and
        // it is set on the open descriptor before the commit.
        const timespec times[2] = {{0, UTIME_OMIT}, *lastWriteTime};
        file.Check(::futimens(file.Descriptor(), times) == 0, "set the date");
    }
    file.Commit();
}

}  // namespace lumbrisk
