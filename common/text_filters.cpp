/*
 * Strips blanks and unwanted characters from typed text, and keeps only the characters a number
 * needs.
 */
#include "common/text_filters.h"

namespace lumbrisk {
namespace {

bool IsBlank(char character)
{
    // Compared as unsigned, so the bytes of UTF-8 characters are never blanks.
    return static_cast<unsigned char>(character) <= ' ';
}

}  // namespace

std::string RemoveChar(std::string_view text, char character)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    // Trimming comes before removal, so blanks exposed by the removal stay: "x ," with "," gives
    // "x ".
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    std::string result;
    for (const char each : text)
        if (each != character)
            result += each;
    return result;
}

std::string NumericTextFilter(std::string_view text, char decimalSeparator)
{
    std::string result;
    bool separatorSeen = false;
    // Signs are dropped: "-1.5" becomes "1.5".
    for (const char character : text) {
        if (character >= '0' && character <= '9') {
            result += character;
        } else if (character == decimalSeparator && !separatorSeen) {
            result += character;
            separatorSeen = true;
        }
    }
    return result;
}

}  // namespace lumbrisk
