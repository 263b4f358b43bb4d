/*
 * Lists the files of a folder tree whose names match wildcard masks, and turns open-dialog filter
 * texts into such masks. ListFilesByFilter gets the chosen pair's patterns from FilterPatterns and
 * runs ListFiles once per pattern. ListFiles reads one folder, tests each regular file's name with
 * MatchesFileMask, and enters the subfolders it collected only after closing that folder. Results
 * are appended to the caller's vector, never replacing what is already there.
 */
#include "common/file_enumeration.h"

#include <dirent.h>
#include <sys/stat.h>

#include "common/path_names.h"
#include "common/temp_files.h"
#include "common/text_case.h"

namespace lumbrisk {
namespace {

// Length of the UTF-8 character that starts at `index` (1 for a stray continuation byte).
std::size_t CharacterLength(std::string_view text, std::size_t index)
{
    // Counts the lead byte plus every following byte of the form 10xxxxxx, so "é" (C3 A9) at index
    // 0 gives 2; it stops at the end of the text, so a cut-off sequence cannot run past it.
    std::size_t length = 1;
    while (index + length < text.size() && (static_cast<unsigned char>(text[index + length]) & 0xC0u) == 0x80u)
        ++length;
    return length;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask)
{
    if (mask == "*.*")
        return true;
    // Greedy match with one backtracking point at the last "*": linear in practice and
    // never recursive, whatever the mask.
    std::size_t nameIndex = 0;
    std::size_t maskIndex = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (nameIndex < name.size()) {
        // A star records where to resume: the mask position just after it, and the name position
        // it currently covers up to. A later mismatch makes the star take one more character and
        // retries from there, so "a.b.jpg" against "*.jpg" fails at "b", then lets the star take
        // "a.b" and matches.
        if (maskIndex < mask.size() && mask[maskIndex] == '*') {
            starMask = maskIndex++;
            starName = nameIndex;
        } else if (maskIndex < mask.size() && mask[maskIndex] == '?') {
            ++maskIndex;
            nameIndex += CharacterLength(name, nameIndex);
        } else if (maskIndex < mask.size() && FoldAsciiCase(mask[maskIndex]) == FoldAsciiCase(name[nameIndex])) {
            ++maskIndex;
            ++nameIndex;
        } else if (starMask != std::string_view::npos) {
            maskIndex = starMask + 1;
            // The star grows by a whole UTF-8 character, so the retry never starts inside a
            // multibyte character.
            starName += CharacterLength(name, starName);
            nameIndex = starName;
        } else {
            return false;
        }
    }
    // Once the name is used up, only trailing stars may remain, so "abc" matches "abc*" but not
    // "abc?".
    while (maskIndex < mask.size() && mask[maskIndex] == '*')
        ++maskIndex;
    return maskIndex == mask.size();
}

void ListFiles(std::vector<std::string>& list, std::string_view folder, std::string_view mask, bool recurse)
{
    // An empty folder means the current directory; the trailing separator lets entry names be
    // appended directly.
    const std::string folderPath = IncludeTrailingSeparator(folder.empty() ? "." : folder);
    DIR* directory = ::opendir(folderPath.c_str());
    if (directory == nullptr)
        return;
    std::vector<std::string> subfolders;
    // Subfolders are only collected here and entered after closedir, so at most one directory
    // handle is open at a time, however deep the tree.
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || IsOwnTemporaryFileName(name))
            continue;
        const std::string path = folderPath + std::string(name);
        struct stat linkStatus {};
        // lstat looks at the entry itself, so a link to a folder is not S_ISDIR and is never
        // entered; stat below follows the link to test for a regular file. An entry that vanished
        // after readdir is skipped.
        if (::lstat(path.c_str(), &linkStatus) != 0)
            continue;
        if (S_ISDIR(linkStatus.st_mode)) {
            if (recurse && name.front() != '.')
                subfolders.push_back(path);
            continue;
        }
        struct stat targetStatus {};
        if (::stat(path.c_str(), &targetStatus) == 0 && S_ISREG(targetStatus.st_mode) && MatchesFileMask(name, mask))
            list.push_back(path);
    }
    ::closedir(directory);
    for (const std::string& subfolder : subfolders)
        ListFiles(list, subfolder, mask, recurse);
}

std::vector<std::string> FilterPatterns(std::string_view filter, int filterIndex)
{
    // An index below 1, or one past the last pair, gives no patterns.
    if (filterIndex < 1)
        return {};
    // Pair n's pattern list is field 2n (1-based) of the "|"-separated text.
    const std::size_t wantedField = 2 * static_cast<std::size_t>(filterIndex) - 1;
    std::size_t fieldStart = 0;
    for (std::size_t field = 0; field < wantedField; ++field) {
        const std::size_t bar = filter.find('|', fieldStart);
        if (bar == std::string_view::npos)
            return {};
        fieldStart = bar + 1;
    }
    std::string_view patternList = filter.substr(fieldStart);
    patternList = patternList.substr(0, patternList.find('|'));
    std::vector<std::string> patterns;
    std::size_t start = 0;
    // "<=" also handles the segment after the last ";"; empty segments from ";;" or a trailing ";"
    // are dropped by the check below.
    while (start <= patternList.size()) {
        std::size_t end = patternList.find(';', start);
        if (end == std::string_view::npos)
            end = patternList.size();
        const std::string_view pattern = TrimBlanks(patternList.substr(start, end - start));
        if (!pattern.empty())
            patterns.emplace_back(pattern);
        start = end + 1;
    }
    return patterns;
}

void ListFilesByFilter(std::vector<std::string>& list, std::string_view folder, std::string_view filter, bool recurse,
                       int filterIndex)
{
    for (const std::string& pattern : FilterPatterns(filter, filterIndex))
        ListFiles(list, folder, pattern, recurse);
}

}  // namespace lumbrisk
