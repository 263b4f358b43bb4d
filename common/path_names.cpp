/*
 * Splits and rebuilds path texts around the last "/" by string arithmetic alone; the extension
 * functions look for a dot only in the file-name part.
 */
#include "common/path_names.h"

namespace lumbrisk {

std::string IncludeTrailingSeparator(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && result.back() != kPathSeparator)
        result += kPathSeparator;
    return result;
}

std::string IncludeTrailingSeparatorExceptRoot(std::string_view path)
{
    // The root already ends with its separator, so the general rule leaves it alone.
    return IncludeTrailingSeparator(path);
}

std::string_view FileNamePart(std::string_view path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view FolderPart(std::string_view path)
{
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator + 1);
}

std::string BaseName(std::string_view path)
{
    const std::string_view name = FileNamePart(path);
    // rfind gives npos when the name has no dot, and substr(0, npos) keeps the whole name.
    return std::string(name.substr(0, name.rfind('.')));
}

std::string ChangeFileExtension(std::string_view path, std::string_view extension)
{
    const std::string_view name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    // Cuts from the name's last dot to the end of the path: "/x/photo.jpg" with ".png" has its dot
    // at 5 in the 9-character name, so 4 characters go, giving "/x/photo.png"; a dot in a folder
    // such as "/a.b/photo" is never used.
    std::string result(path.substr(0, path.size() - (dot == std::string_view::npos ? 0 : name.size() - dot)));
    if (result.empty())
        result = "TEMP";
    return result + std::string(extension);
}

}  // namespace lumbrisk
