// Decimal integer text as the settings store and value lists keep it: an optional sign and
// one or more ASCII digits, nothing else, within the 32-bit signed range. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumbrisk {

// A text that had to be a decimal integer and was not.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The value of `text` as a 32-bit signed decimal integer, or nothing when the text is empty,
// has anything besides one leading sign and digits (blanks included), or is out of range.
std::optional<int32_t> ParseDecimalInteger(std::string_view text);

// Like ParseDecimalInteger, but a text that is not a decimal integer throws EConvertError
// naming the text.
int32_t DecimalIntegerOrThrow(std::string_view text);

// The decimal text of `value`, a negative number with a leading minus ("-5").
std::string DecimalText(int32_t value);

}  // namespace lumbrisk
