// Profile files (".vxp"): a compression profile as a small text file of name=value lines,
// CR LF line ends, written as UTF-8 and read as UTF-8 or, failing that, Windows-1252.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/profile.h"

namespace lumbrisk {

class TJPEGImage;

// A profile file that cannot be read or written, or holds a value that is not a number.
class EProfileFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest profile file read. A profile written by the program is a few kilobytes, one with
// the longest selection list some hundred; anything far larger is not a profile, and reading it
// whole would cost its size in memory for every document it is applied to.
inline constexpr uint64_t kMaximumProfileFileSize = uint64_t{4} << 20;

// The name=value lines of a profile text, looked up by name, letter case aside; the first line
// with a name gives its value. The values are views into the text, which must outlive this.
class TProfileKeys {
public:
    explicit TProfileKeys(std::string_view text);
    std::optional<std::string_view> Find(std::string_view key) const;

private:
    std::unordered_map<std::string, std::string_view> Values_;  // by the name in lower case
};

// A profile file read and indexed once, to be applied to any number of documents (a batch run
// applies it to every file's fresh document). Neither copied nor moved: the index points into
// the text it holds.
class TProfileFile {
public:
    // Reads the file (a regular file of at most kMaximumProfileFileSize bytes, UTF-8 or
    // Windows-1252). Throws EProfileFile when it cannot be opened or read, is not a regular
    // file, or is too large.
    explicit TProfileFile(const std::string& path);
    TProfileFile(const TProfileFile&) = delete;
    TProfileFile& operator=(const TProfileFile&) = delete;

    // The profile over the document's current one, applied; on any failure the document is
    // unchanged. Throws EProfileFile for a value that is present but not a decimal integer.
    void ApplyTo(TJPEGImage& document) const;

private:
    std::string Name_;
    std::string Text_;
    TProfileKeys Keys_;
};

// The file text of a profile, line for line.
std::string FormatProfileText(const TJPEGProfile& profile);

// Reads a profile file's text over `current` (the document's profile): values the file does
// not hold keep their current value unless the file format gives a default. `profileName` is
// the file's name without folder and extension. Throws EProfileFile for a value that is
// present but not a decimal integer.
TJPEGProfile ParseProfileText(std::string_view text, const TJPEGProfile& current, std::string_view profileName);

// Writes the document's current parameters to the file, replacing it atomically.
void SaveProfileFile(const TJPEGImage& document, const std::string& path);
// Reads the file and applies it to the document (TProfileFile); on any failure the document is
// unchanged.
void LoadProfileFile(TJPEGImage& document, const std::string& path);

}  // namespace lumbrisk
