#include "common/decimal_text.h"

#include <charconv>

namespace lumbrisk {

std::optional<int32_t> ParseDecimalInteger(std::string_view text)
{
    // from_chars takes a leading minus but no plus; a plus is allowed here, as in hand-edited
    // files, and a lone sign is not a number.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int32_t DecimalIntegerOrThrow(std::string_view text)
{
    if (const auto value = ParseDecimalInteger(text))
        return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::string DecimalText(int32_t value)
{
    return std::to_string(value);
}

}  // namespace lumbrisk
