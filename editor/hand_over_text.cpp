/*
 * Encodes and decodes the text that carries arguments between copies. The sender makes relative
 * names absolute and joins every argument after the program with CR LF. The receiver cuts the text
 * to a character count measured in UTF-8 and splits it back into lines. The two directions give
 * back the same list only for arguments that hold no CR or LF; such an argument returns as several
 * lines.
 */
#include "editor/hand_over_text.h"

namespace lumbrisk {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps at the text's end, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool IsContinuationByte(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx, e.g. 0xA9 & 0xC0 gives 0x80.
    return (byte & 0xC0) == 0x80;
}

// The length in bytes of the first `limit` characters. A continuation byte belongs to the
// character before it only while that character's lead byte announced it.
std::size_t ByteLengthOfCharacters(std::string_view text, std::size_t limit)
{
    std::size_t position = 0;
    for (std::size_t characters = 0; characters < limit && position < text.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(text[position++]);
        std::size_t following = 0;
        // The lead byte says how many continuation bytes may follow: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. Any other byte, ASCII or stray, counts alone; e.g. 0xC3 0xA9 is one
        // character of two bytes.
        if ((lead & 0xE0) == 0xC0)
            following = 1;
        else if ((lead & 0xF0) == 0xE0)
            following = 2;
        else if ((lead & 0xF8) == 0xF0)
            following = 3;
        // Stops at the first byte that is not a continuation, so a cut-short sequence is one
        // character and that byte starts the next.
        while (following > 0 && position < text.size() &&
               IsContinuationByte(static_cast<unsigned char>(text[position]))) {
            ++position;
            --following;
        }
    }
    return position;
}

}  // namespace

std::string HandOverArgument(std::string_view argument, std::string_view workingFolder)
{
    // Prefixes are matched case-sensitively; an empty working folder leaves every relative name as
    // it is.
    if (argument.empty() || argument.front() == '/' || StartsWith(argument, "http:") || StartsWith(argument, "file:") ||
        workingFolder.empty())
        return std::string(argument);
    std::string absolute(workingFolder);
    // workingFolder is known not to be empty here; e.g. "/home/u" and "a.jpg" give
    // "/home/u/a.jpg", while "/" gives "/a.jpg".
    if (absolute.back() != '/')
        absolute += '/';
    absolute += argument;
    return absolute;
}

std::string BuildHandOverText(std::span<const std::string> arguments)
{
    std::string text;
    // Starts at 1 to skip the program, so a list holding only the program gives the empty text.
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        text += arguments[index];
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> SplitHandOverText(std::string_view received)
{
    const std::string_view text = received.substr(0, ByteLengthOfCharacters(received, kHandOverCharacterLimit));
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const char character = text[position];
        if (character != '\r' && character != '\n') {
            ++position;
            continue;
        }
        lines.emplace_back(text.substr(start, position - start));
        // CR followed by LF is one break, and a lone CR or LF breaks too: "a\r\rb" gives "a", ""
        // and "b".
        position += (character == '\r' && position + 1 < text.size() && text[position + 1] == '\n') ? 2 : 1;
        start = position;
    }
    // Text after the last break becomes a final line; a text ending in a break adds no empty line.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace lumbrisk
