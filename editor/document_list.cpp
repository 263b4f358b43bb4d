/*
 * Turns lists of addresses and names into existing files to open; each entry's prefix chooses its
 * handling, and every kept result must pass IsExistingFile.
 */
#include "editor/document_list.h"

#include <filesystem>
#include <system_error>

#include "common/stored_names.h"
#include "common/url.h"

namespace lumbrisk {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to a shorter text, so a text shorter than the prefix compares unequal instead
    // of throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsExistingFile(const std::string& name)
{
    if (name.empty())
        return false;
    std::error_code error;
    // The error_code overload returns false for a path that cannot be examined instead of
    // throwing.
    return std::filesystem::is_regular_file(name, error);
}

// "file:" addresses carry absolute names after any number of slashes.
std::string FileAddressName(std::string_view address)
{
    std::string decoded = DecodeURL(address.substr(5));
    const std::size_t firstKept = decoded.find_first_not_of('/');
    // A name without a leading slash is returned unchanged; a name of only slashes becomes "/",
    // and "///tmp/x" gives "/tmp/x".
    if (firstKept == 0)
        return decoded;
    return "/" + decoded.substr(firstKept == std::string::npos ? decoded.size() : firstKept);
}

}  // namespace

std::vector<std::string> ResolveDocumentList(std::span<const std::string> entries, TMessageBoxes& messageBoxes)
{
    std::vector<std::string> files;
    bool warned = false;
    for (const std::string& entry : entries) {
        std::string name = entry;
        if (StartsWith(name, "http:")) {
            name = WebCacheFileOf(entry);
            // warned limits the warning to the first uncached address.
            if (!IsExistingFile(name) && !warned) {
                messageBoxes.ShowWarning(kNotCachedWarning);
                warned = true;
            }
        } else if (StartsWith(name, "file:")) {
            try {
                name = FileAddressName(entry);
            } catch (const EURLDecode&) {
                // break rather than continue, so the files found so far are returned.
                break;
            }
        }
        if (IsExistingFile(name))
            files.push_back(std::move(name));
    }
    return files;
}

std::optional<std::string> FirstPlainFile(std::span<const std::string> entries)
{
    for (const std::string& entry : entries) {
        // Stops at the first address, even when a plain file follows it.
        if (StartsWith(entry, "http:") || StartsWith(entry, "file:"))
            return std::nullopt;
        if (IsExistingFile(entry))
            return entry;
    }
    return std::nullopt;
}

std::vector<std::string> OwnArgumentsDocumentList(std::span<const std::string> arguments)
{
    std::vector<std::string> entries;
    // Index 0 is the program itself.
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (StartsWith(argument, "http:") || StartsWith(argument, "file:"))
            entries.push_back(argument);
        else
            entries.push_back(ExistingFileLongName(argument));
    }
    return entries;
}

}  // namespace lumbrisk
