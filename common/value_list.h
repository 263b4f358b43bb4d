// A list of "name=value" text lines, as profile files and other small text records keep
// their values. A line's name is its text before the first "=" (a line without "=" has no
// name) and its value everything after it; names compare without regard to letter case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

class TValueList {
public:
    TValueList() = default;
    explicit TValueList(std::vector<std::string> lines) : Lines_(std::move(lines)) {}

    const std::vector<std::string>& Lines() const { return Lines_; }
    std::vector<std::string>& Lines() { return Lines_; }

    // Index of the first line with that name, if any.
    std::optional<std::size_t> IndexOfName(std::string_view name) const;
    // The value of the first line with that name; empty when there is none.
    std::string Value(std::string_view name) const;
    // Replaces the first line with that name by name=text, or appends such a line when there
    // is none; an empty text deletes that line instead.
    void SetValue(std::string_view name, std::string_view text);

private:
    std::vector<std::string> Lines_;
};

}  // namespace lumbrisk
