// Small clean-ups of texts typed by the user. Pure functions.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

// Removes leading and trailing blanks (spaces and control characters), then every occurrence
// of `character`.
std::string RemoveChar(std::string_view text, char character);

// Keeps only the digits and the decimal separator, and of the separators only the first
// ("1a.2.3" → "1.23"). The program writes numbers with "." whatever the user's locale, so
// that is the default separator.
std::string NumericTextFilter(std::string_view text, char decimalSeparator = '.');

}  // namespace lumbrisk
