// Listing the files of a folder tree by name masks ("*" any run of characters, "?" one
// character) and by the filter texts of the open dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

// True when `name` matches `mask`. Letters compare without regard to ASCII case, so "*.jpg"
// finds the "IMG_0001.JPG" that cameras write; "?" takes one UTF-8 character; "*.*" matches
// every name, dotted or not.
bool MatchesFileMask(std::string_view name, std::string_view mask);

// Appends the full path of every file in `folder` whose name matches `mask` (hidden files,
// whose names start with ".", included; folders excluded; symbolic links to files included;
// our own temporary files, IsOwnTemporaryFileName, never listed), in the order the file system
// returns them. Then, when `recurse` is true, does the same in
// every subfolder in that order, depth first; hidden folders and links to folders are not
// entered. A folder that cannot be read adds nothing.
void ListFiles(std::vector<std::string>& list, std::string_view folder, std::string_view mask, bool recurse);

// The patterns of pair `filterIndex` (1-based) of an open-dialog filter text
// ("JPEG files|*.jpg;*.jpeg|All files|*"): that pair's pattern list split at ";" with blanks
// trimmed; empty when there is no such pair.
std::vector<std::string> FilterPatterns(std::string_view filter, int filterIndex);

// ListFiles once per pattern of the chosen filter pair, in the patterns' order (a file that
// matches two patterns is listed twice).
void ListFilesByFilter(std::vector<std::string>& list, std::string_view folder, std::string_view filter, bool recurse,
                       int filterIndex);

}  // namespace lumbrisk
