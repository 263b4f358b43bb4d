/*
 * Escapes the control bytes of file names so that they can go into log text. One per-byte escaper
 * serves both entry points. EscapedLogName runs it over a single name. EscapeNamesInLogText first
 * marks every byte covered by an occurrence of a given name, then escapes every byte except "\r\n"
 * pairs lying wholly outside the marks.
 */
#include "batch/log_escaping.h"

#include <algorithm>
#include <vector>

namespace lumbrisk {
namespace {

bool IsControlCharacter(char character)
{
    const auto byte = static_cast<unsigned char>(character);
    // The cast matters: with a signed char, bytes 0x80 and above would be negative and compare
    // below 0x20, so UTF-8 lead and continuation bytes would be escaped too.
    return byte < 0x20 || byte == 0x7F;
}

void AppendEscaped(std::string& text, char character)
{
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    if (character == '\r') {
        text += "\\r";
    } else if (character == '\n') {
        text += "\\n";
    } else if (IsControlCharacter(character)) {
        const auto byte = static_cast<unsigned char>(character);
        text += "\\x";
        // High nibble first, then low nibble: byte 0x1B picks the digits at indexes 1 and 11 and
        // is written as "\x1B".
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    } else {
        text += character;
    }
}

}  // namespace

std::string EscapedLogName(std::string_view name)
{
    std::string text;
    text.reserve(name.size());
    for (const char character : name)
        AppendEscaped(text, character);
    return text;
}

std::string EscapeNamesInLogText(std::string_view text, std::span<const std::string> names)
{
    // Marks the bytes of every occurrence, overlapping ones included, of each name that could
    // break a line; names without control characters cannot and are skipped.
    std::vector<bool> withinName(text.size(), false);
    for (const std::string& name : names) {
        // An empty name also has no control character, so it is skipped here and never reaches the
        // find loop below.
        if (std::none_of(name.begin(), name.end(), IsControlCharacter))
            continue;
        // Each search restarts one byte after the previous match rather than after its end, so
        // overlapping occurrences are all found and marked.
        for (std::size_t start = text.find(name); start != std::string_view::npos; start = text.find(name, start + 1))
            std::fill_n(withinName.begin() + static_cast<std::ptrdiff_t>(start), name.size(), true);
    }
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        // At the last byte, compare sees only one character and fails, so the && stops before
        // withinName[index + 1] would be read past the end.
        const bool programLineBreak =
            text.compare(index, 2, "\r\n") == 0 && !withinName[index] && !withinName[index + 1];
        if (programLineBreak) {
            escaped += "\r\n";
            // Skips the '\n' of the pair, which is already written.
            ++index;
        } else {
            AppendEscaped(escaped, text[index]);
        }
    }
    return escaped;
}

}  // namespace lumbrisk
