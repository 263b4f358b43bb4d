/*
 * Converts between the settings text and nested case-insensitive maps. SettingsText writes
 * sections and escaped name=value lines between an opening and a closing comment line.
 * ParseSettingsText walks the text line by line and keeps a pointer to the section being filled.
 * It splits each entry at its first unescaped "=" and rejects the whole text on any irregular
 * line.
 */
#include "common/settings_file.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kFirstLine = "# Quorvane Lumbrisk settings";
constexpr std::string_view kLastLine = "# end of settings";

void AppendEscaped(std::string& out, std::string_view text, bool isName)
{
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        switch (character) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        // Values may keep "=" unescaped because the parser splits only at the first unescaped "=":
        // name "a=b" with value "x=y" is written "a\=b=x=y", and FindNameEnd stops at index 4.
        case '=': out += isName ? "\\=" : "="; break;
        case '[':
        case '#':
            // Only a first character could make the line read as a section or a comment, so later
            // ones stay plain.
            if (isName && index == 0)
                out += '\\';
            out += character;
            break;
        default: out += character;
        }
    }
}

// Undoes AppendEscaped on [text); nothing for a dangling or unknown escape.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\\') {
            result += text[index];
            continue;
        }
        if (++index == text.size())
            return std::nullopt;
        switch (text[index]) {
        case '\\': result += '\\'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case '=':
        case '[':
        case '#': result += text[index]; break;
        default: return std::nullopt;
        }
    }
    return result;
}

// Position of the first "=" that is not escaped, or npos.
std::size_t FindNameEnd(std::string_view line)
{
    for (std::size_t index = 0; index < line.size(); ++index) {
        // A backslash skips the character after it, so an escaped "=" never ends the name.
        if (line[index] == '\\')
            ++index;
        else if (line[index] == '=')
            return index;
    }
    return std::string_view::npos;
}

}  // namespace

std::string NormalizeKeyPath(std::string_view keyPath)
{
    while (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\')
        keyPath.remove_suffix(1);
    return std::string(keyPath);
}

bool IsStorableKeyPath(std::string_view keyPath)
{
    return keyPath.find_first_of("\r\n") == std::string_view::npos;
}

std::optional<TSettingsKeys> ParseSettingsText(std::string_view text)
{
    // The required final line feed means every find below succeeds, so lineEnd is never npos; a
    // text cut off mid-line is rejected.
    if (text.size() > kMaximumSettingsFileSize || text.empty() || text.back() != '\n')
        return std::nullopt;
    TSettingsKeys keys;
    TSettingsValues* currentKey = nullptr;
    std::string_view lastLine;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t lineEnd = text.find('\n', lineStart);
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Tolerates a file whose lines an editor turned into CR LF pairs; our own carriage
        // returns are always escaped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Comments and empty lines update lastLine too, so the closing comment must be the very
        // last line; the opening comment line is not checked and is skipped like any other
        // comment.
        lastLine = line;
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2)
                return std::nullopt;
            // Repeated sections, or spellings that differ in case or in outer backslashes, all
            // fill the same entry; a repeated name keeps its later value.
            currentKey = &keys[NormalizeKeyPath(line.substr(1, line.size() - 2))];
            continue;
        }
        const std::size_t nameEnd = FindNameEnd(line);
        if (currentKey == nullptr || nameEnd == std::string_view::npos)
            return std::nullopt;
        auto name = Unescape(line.substr(0, nameEnd));
        auto value = Unescape(line.substr(nameEnd + 1));
        if (!name || !value)
            return std::nullopt;
        (*currentKey)[std::move(*name)] = std::move(*value);
    }
    if (lastLine != kLastLine)
        return std::nullopt;
    return keys;
}

std::string SettingsText(const TSettingsKeys& keys)
{
    std::string text(kFirstLine);
    text += '\n';
    for (const auto& [keyPath, values] : keys) {
        text += '[';
        // Written without escaping, which is why key paths must hold no line break.
        text += keyPath;
        text += "]\n";
        for (const auto& [name, value] : values) {
            AppendEscaped(text, name, true);
            text += '=';
            AppendEscaped(text, value, false);
            text += '\n';
        }
    }
    text += kLastLine;
    text += '\n';
    return text;
}

}  // namespace lumbrisk
