#include "common/temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "common/path_names.h"

namespace lumbrisk {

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

}  // namespace lumbrisk
