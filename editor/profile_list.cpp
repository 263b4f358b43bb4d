/*
 * Lists a folder for "*.vxp" files, sorts the paths and names each file by its base name.
 * FindProfileFile and LoadDefaultProfile list the folder again on each call, so they see files
 * added or removed since the menus were built.
 */
#include "editor/profile_list.h"

#include <algorithm>

#include "batch/preferences.h"
#include "common/file_enumeration.h"
#include "common/path_names.h"
#include "common/program_folder.h"
#include "engine/profile_file.h"

namespace lumbrisk {

namespace {

constexpr std::string_view kProfileMask = "*.vxp";

std::vector<std::string> ProfileFiles(std::string_view folder)
{
    std::vector<std::string> files;
    // An empty folder, as given when the program folder is unknown, yields no profiles and is
    // never listed.
    if (!folder.empty())
        ListFiles(files, folder, kProfileMask, false);
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string ProgramProfilesFolder()
{
    const std::string programFolder = ProgramFolder();
    // An empty program folder gives an empty result, which ProfileFiles treats as having no
    // profiles.
    return programFolder.empty() ? std::string() : programFolder + "Profiles/";
}

std::vector<std::string> ProfileNames(std::string_view folder)
{
    std::vector<std::string> names;
    for (const std::string& file : ProfileFiles(folder))
        names.push_back(BaseName(file));
    return names;
}

std::vector<std::string> ProfileMenuOrder(const std::vector<std::string>& names)
{
    // A reversed copy: ["a", "b", "c"] becomes ["c", "b", "a"].
    return {names.rbegin(), names.rend()};
}

std::string FindProfileFile(std::string_view folder, std::string_view name)
{
    // An empty name never matches a file.
    if (name.empty())
        return {};
    for (const std::string& file : ProfileFiles(folder))
        if (BaseName(file) == name)
            return file;
    return {};
}

bool LoadDefaultProfile(TJPEGImage& document, const TPrefsRecord& preferences, std::string_view folder)
{
    // Any other value, such as 0, loads nothing.
    if (preferences.InitComprParams != 1 && preferences.InitComprParams != 2)
        return false;
    const std::string file = FindProfileFile(folder, preferences.NameDefProfile);
    if (file.empty())
        return false;
    LoadProfileFile(document, file);
    return true;
}

}  // namespace lumbrisk
