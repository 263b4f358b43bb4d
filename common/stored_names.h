// Names as the file system stores them. A path may name an existing file in another letter
// case on a case-blind file system (FAT or exFAT cards, SMB shares); these helpers put back
// the stored spelling so names shown and compared are the ones on disk.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

// Rebuilds the path component by component: each component that exists is replaced by the
// name stored in its folder (an exact match first, otherwise the first entry equal without
// regard to ASCII letter case); components that do not exist, the root and empty components
// (doubled or trailing "/") are kept as given.
std::string LongPathName(std::string_view path);

// When a file (not a folder) exists under the path: its folder part followed by the file's
// stored name; otherwise empty.
std::string ExistingFileLongName(std::string_view path);

}  // namespace lumbrisk
