/*
 * Decodes percent-escaped address text in one pass, using HexDigitValue for the two digits after a
 * "%".
 */
#include "common/url.h"

#include <optional>

namespace lumbrisk {
namespace {

std::optional<int> HexDigitValue(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return std::nullopt;
}

}  // namespace

std::string DecodeURL(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        if (character == '+') {
            result += ' ';
        } else if (character != '%') {
            result += character;
        } else if (index + 1 < text.size() && text[index + 1] == '%') {
            result += '%';
            ++index;
        } else {
            // Digits missing past the end count as invalid, so a trailing "%" or "%4" throws; the
            // reported position is 1-based. As an example, "a%2Fb+c" gives "a/b c".
            const auto high = index + 1 < text.size() ? HexDigitValue(text[index + 1]) : std::nullopt;
            const auto low = index + 2 < text.size() ? HexDigitValue(text[index + 2]) : std::nullopt;
            if (!high || !low)
                throw EURLDecode("Invalid escape at position " + std::to_string(index + 1) + " of the address");
            // Any byte can result, including zero, so the decoded text may hold NUL characters.
            result += static_cast<char>(*high * 16 + *low);
            index += 2;
        }
    }
    return result;
}

std::string WebCacheFileOf(std::string_view /*address*/)
{
    return {};
}

}  // namespace lumbrisk
