/*
 * Compares two paths through std::filesystem::equivalent; an empty name or any error counts as
 * different files.
 */
#include "common/same_file.h"

#include <filesystem>
#include <system_error>

namespace lumbrisk {

bool IsSameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    return !first.empty() && !second.empty() && std::filesystem::equivalent(first, second, error) && !error;
}

}  // namespace lumbrisk
