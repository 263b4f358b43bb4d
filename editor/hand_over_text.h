// The text a copy of the program started with arguments hands to the copy already running:
// each argument followed by carriage return and line feed, the last one too. The receiver
// keeps at most 64,000 characters of it and splits it into lines again.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

// Characters of a received text the receiver reads; a line cut at that point stays a line.
inline constexpr std::size_t kHandOverCharacterLimit = 64000;
// Bytes that can hold that many characters of UTF-8 text; a receiver reads no more.
inline constexpr std::size_t kHandOverByteLimit = 4 * kHandOverCharacterLimit;

// The argument as the receiving copy must see it: a relative file name is made absolute
// against the sender's working folder, since the receiver runs in a folder of its own.
// Addresses ("http:", "file:"), absolute names and the empty text are kept as they are.
std::string HandOverArgument(std::string_view argument, std::string_view workingFolder);

// `arguments` from index 1 on (index 0 is the program), each followed by "\r\n".
std::string BuildHandOverText(std::span<const std::string> arguments);

// The first kHandOverCharacterLimit characters of `received` (UTF-8; a byte that is not part
// of a valid sequence counts as one character), split at carriage return, line feed or the
// pair of both. A break at the very end ends the last line and adds no empty one; an empty
// line between two breaks is kept.
std::vector<std::string> SplitHandOverText(std::string_view received);

}  // namespace lumbrisk
