// Names written into a log as text a reader can trust: every line break in the log is one the
// program wrote, so a file named "x\r\nOK!" cannot forge a line. Control characters of names
// (bytes 0x00 to 0x1F and 0x7F) are written as "\r", "\n" or "\xNN" (two upper-case hex
// digits); every other byte, UTF-8 and the backslash included, stays as it is, so ordinary
// names read exactly as they are on disk. The escaped form is for reading, not for decoding
// back: a name that really holds a backslash followed by "n" reads the same as one with a
// line feed. Pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumbrisk {

// `name` with its control characters escaped.
std::string EscapedLogName(std::string_view name);

// `text`, a piece of log text built with "\r\n" line breaks around names that were not
// escaped (an error message naming the files it failed on), made safe: every control character
// that lies within an occurrence of one of `names` is escaped, and so is every control character
// outside them except the "\r\n" pairs. A name thus never adds a line break; at worst a line
// break of the program that happens to look like part of a hostile name is escaped too, so
// pass whole names (paths), never short pieces of them, and escape with EscapedLogName where
// the program puts a name into a line itself.
std::string EscapeNamesInLogText(std::string_view text, std::span<const std::string> names);

}  // namespace lumbrisk
