// The profiles the editor offers by name: every "*.vxp" file in the folder "Profiles" beside
// the program, named by its file name without the text from its last ".". No Qt here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

class TJPEGImage;
struct TPrefsRecord;

// Longest profile name the preferences keep.
inline constexpr std::size_t kMaxProfileNameLength = 64;

// "Profiles/" in the program folder.
std::string ProgramProfilesFolder();

// The names of the profile files in `folder`, in the order of its listing; the listing is
// sorted by file name so the menus do not change with the file system's order.
std::vector<std::string> ProfileNames(std::string_view folder);
// The order of the menu entries: each name is inserted at the top, so the last listed stands
// first.
std::vector<std::string> ProfileMenuOrder(const std::vector<std::string>& names);

// The path of the listed profile file named `name`, or empty when there is none (the file
// vanished, or the name never was one). The extension compares as the listing does, without
// regard to case.
std::string FindProfileFile(std::string_view folder, std::string_view name);

// The profile a new image window starts from: with InitComprParams 1 or 2 the profile named
// NameDefProfile in `folder` is loaded into the document. Returns whether one was loaded; no
// such file loads nothing. A file that cannot be read throws EProfileFile and leaves the
// document unchanged. Whether "Common Profile" overrides this is the caller's part.
bool LoadDefaultProfile(TJPEGImage& document, const TPrefsRecord& preferences,
                        std::string_view folder = ProgramProfilesFolder());

}  // namespace lumbrisk
