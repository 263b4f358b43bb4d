/*
 * Finds, reads and rewrites name=value lines by a linear scan; Value and SetValue both go through
 * IndexOfName, so each acts on the first line whose name matches and later duplicates stay
 * untouched.
 */
#include "common/value_list.h"

#include "common/text_case.h"

namespace lumbrisk {

std::optional<std::size_t> TValueList::IndexOfName(std::string_view name) const
{
    for (std::size_t index = 0; index < Lines_.size(); ++index) {
        const std::string_view line = Lines_[index];
        // Only the first '=' splits name from value, so a value may itself contain '='; lines
        // without one never match.
        const std::size_t separator = line.find('=');
        if (separator != std::string_view::npos && EqualsIgnoringCase(line.substr(0, separator), name))
            return index;
    }
    return std::nullopt;
}

std::string TValueList::Value(std::string_view name) const
{
    const auto index = IndexOfName(name);
    if (!index)
        return {};
    const std::string& line = Lines_[*index];
    return line.substr(line.find('=') + 1);
}

void TValueList::SetValue(std::string_view name, std::string_view text)
{
    const auto index = IndexOfName(name);
    if (text.empty()) {
        if (index)
            Lines_.erase(Lines_.begin() + static_cast<std::ptrdiff_t>(*index));
        return;
    }
    std::string line = std::string(name) + "=" + std::string(text);
    if (index)
        Lines_[*index] = std::move(line);
    else
        Lines_.push_back(std::move(line));
}

}  // namespace lumbrisk
