// Profile files (".vxp"): a compression profile as a small text file of name=value lines,
// CR LF line ends, written as UTF-8 and read as UTF-8 or, failing that, Windows-1252.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/profile.h"

namespace lumbrisk {

class TJPEGImage;

// A profile file that cannot be read or written, or holds a value that is not a number.
class EProfileFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
// Reads the file and applies it to the document; on any failure the document is unchanged.
void LoadProfileFile(TJPEGImage& document, const std::string& path);

}  // namespace lumbrisk
