// The text layout of the per-user settings file: the store's key paths and values written as
// sections of name=value lines.
//
//   # Quorvane Lumbrisk settings
//   [Software\Quorvane\Lumbrisk]
//   SaveWindowSize=1
//   [Software\Quorvane\Lumbrisk\Resampling]
//   Number=0
//   # end of settings
//
// Key paths and value names compare without regard to letter case; a key path is kept without
// leading or trailing "\". In names and values a backslash escapes the next character:
// "\\", "\n" (line feed), "\r" (carriage return); names also escape "=", and a name that
// starts with "[" or "#" escapes that character. Lines starting with "#" are comments, empty
// lines are ignored. The closing comment line is required, so a file cut short is recognised
// as damaged rather than read with half its values. Pure functions, no I/O.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_case.h"

namespace lumbrisk {

// Value name → stored text, for one key path.
using TSettingsValues = std::map<std::string, std::string, TLessIgnoringCase>;
// Normalized key path → its values.
using TSettingsKeys = std::map<std::string, TSettingsValues, TLessIgnoringCase>;

// A settings file above this size is treated as damaged instead of being read into memory.
inline constexpr std::size_t kMaximumSettingsFileSize = 16u << 20;

// The key path without leading and trailing "\" ("Software\Quorvane\Lumbrisk\" →
// "Software\Quorvane\Lumbrisk").
std::string NormalizeKeyPath(std::string_view keyPath);

// True when the key path can be stored: no line breaks in it.
bool IsStorableKeyPath(std::string_view keyPath);

// The keys and values of a settings file's text, or nothing when the text is damaged
// (unknown line, bad escape, value outside a key, missing closing line, too large).
std::optional<TSettingsKeys> ParseSettingsText(std::string_view text);

// The file text of the keys and values; ParseSettingsText gives them back unchanged. Key
// paths must be storable.
std::string SettingsText(const TSettingsKeys& keys);

}  // namespace lumbrisk
