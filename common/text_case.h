// Letter-case-blind comparison of names (value names, key paths, file masks). Only ASCII
// letters are folded, so UTF-8 names compare byte for byte elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

constexpr char FoldAsciiCase(char character)
{
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a') : character;
}

constexpr bool EqualsIgnoringCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (FoldAsciiCase(left[index]) != FoldAsciiCase(right[index]))
            return false;
    return true;
}

// The text with its ASCII letters in lower case.
inline std::string AsciiLowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& character : lower)
        character = FoldAsciiCase(character);
    return lower;
}

// Strict weak order for maps keyed by names that compare without regard to letter case.
struct TLessIgnoringCase {
    using is_transparent = void;
    constexpr bool operator()(std::string_view left, std::string_view right) const
    {
        const std::size_t common = left.size() < right.size() ? left.size() : right.size();
        for (std::size_t index = 0; index < common; ++index) {
            const char a = FoldAsciiCase(left[index]);
            const char b = FoldAsciiCase(right[index]);
            if (a != b)
                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        }
        return left.size() < right.size();
    }
};

}  // namespace lumbrisk
