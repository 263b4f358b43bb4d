// Whether two names lead to one file on disk, for the checks that must not write a file over
// another that only looks different by its spelling (another folder spelling, a link).
#pragma once

#include <string>

namespace lumbrisk {

// True when both names lead to one existing file, however they are spelled; false when either
// is empty or missing.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace lumbrisk
