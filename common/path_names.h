// File-name arithmetic on path texts, with "/" as the only separator and the root "/" where
// other systems have a drive root (":" is an ordinary character). Pure functions: nothing here
// looks at the disk.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

inline constexpr char kPathSeparator = '/';

// The path with "/" appended, unless it is empty or already ends with "/".
std::string IncludeTrailingSeparator(std::string_view path);
// Like IncludeTrailingSeparator; the root "/" and the empty path are returned unchanged.
std::string IncludeTrailingSeparatorExceptRoot(std::string_view path);
// Everything after the last "/" (the whole path when there is none).
std::string_view FileNamePart(std::string_view path);
// Everything up to and including the last "/" (empty when there is none).
std::string_view FolderPart(std::string_view path);
// The file-name part without its last extension ("/x/photo.tar.jpg" → "photo.tar"); a name
// without "." is returned whole.
std::string BaseName(std::string_view path);
// Removes the file-name part's last extension (from its last "." on) and appends `extension`
// (which includes its dot); a result that would be empty is "TEMP" + extension.
std::string ChangeFileExtension(std::string_view path, std::string_view extension);

}  // namespace lumbrisk
