/*
 * Resolves the /proc/self/exe link and keeps its folder: "/opt/app/lumbrisk" gives "/opt/app/",
 * and a link that cannot be read gives empty.
 */
#include "common/program_folder.h"

#include <filesystem>
#include <system_error>

#include "common/path_names.h"

namespace lumbrisk {

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return IncludeTrailingSeparator(self.parent_path().string());
}

}  // namespace lumbrisk
