/*
 * Recovers the spelling a folder listing holds for names that may differ from it only in ASCII
 * letter case. LongPathName walks a path one component at a time, asking lstat whether the prefix
 * built so far exists and then swapping in the listed name; ExistingFileLongName corrects only the
 * last name.
 */
#include "common/stored_names.h"

#include <optional>

#include <dirent.h>
#include <sys/stat.h>

#include "common/path_names.h"
#include "common/text_case.h"

namespace lumbrisk {
namespace {

// The entry of `folder` that `name` refers to: the name itself when stored exactly, otherwise
// the first entry equal without regard to case; nothing when the folder cannot be listed.
std::optional<std::string> StoredEntryName(std::string_view folder, std::string_view name)
{
    // An empty folder means the current one, which happens for the first component of a relative
    // path.
    DIR* directory = ::opendir(folder.empty() ? "." : std::string(folder).c_str());
    if (directory == nullptr)
        return std::nullopt;
    std::optional<std::string> caseBlindMatch;
    bool exactMatch = false;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view entryName = entry->d_name;
        // An exact entry ends the scan at once; a case-blind one is remembered but the scan goes
        // on, since an exact entry later in the listing still wins.
        if (entryName == name) {
            exactMatch = true;
            break;
        }
        if (!caseBlindMatch && EqualsIgnoringCase(entryName, name))
            caseBlindMatch = std::string(entryName);
    }
    ::closedir(directory);
    if (exactMatch)
        return std::string(name);
    return caseBlindMatch;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string LongPathName(std::string_view path)
{
    std::string result;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(start, end - start);
        // The folder is copied before the component is appended so the stored name can replace the
        // component alone: for "/mnt/card/dcim" with "DCIM" on disk, the empty first component
        // keeps the root "/", and "dcim" becomes "/mnt/card/DCIM".
        const std::string folder = result;
        result += component;
        if (!component.empty() && Exists(result)) {
            if (const auto stored = StoredEntryName(folder, component))
                result = folder + *stored;
        }
        if (end == path.size())
            break;
        result += kPathSeparator;
        start = end + 1;
    }
    return result;
}

std::string ExistingFileLongName(std::string_view path)
{
    struct stat status {};
    const std::string pathText(path);
    if (::stat(pathText.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return {};
    const std::string_view folder = FolderPart(path);
    const std::string_view name = FileNamePart(path);
    return std::string(folder) + StoredEntryName(folder, name).value_or(std::string(name));
}

}  // namespace lumbrisk
