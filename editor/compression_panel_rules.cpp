/*
 * Implements the target parser and the two highlight rules declared in the header, each a pure
 * function of its arguments.
 */
#include "editor/compression_panel_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumbrisk {

std::optional<int32_t> ParseTargetText(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "12px", infinity and NaN give nothing; "2.5" rounds to 3 and "-4" is
    // raised to 1.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    // The box holds at most four characters, so the rounded value always fits.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(value)));
}

TSliderHighlight BaseLevelHighlight(int position, bool targetHeld, int otherPosition, bool otherEnabled)
{
    if (!targetHeld)
        return {kLevelMinPosition, position};
    // Position 30 with a disabled partner highlights 30..50; with an enabled partner at 70, it
    // highlights 30..70.
    const int other = otherEnabled ? otherPosition : 50;
    return {std::min(position, other), std::max(position, other)};
}

TSliderHighlight BandHighlight(int position, bool fullControl, bool targetHeld)
{
    if (fullControl && !targetHeld)
        return {position, kBandMaxPosition};
    // Position 20 here highlights 20..50, and position 80 gives 50..80.
    return {std::min(position, kBandNeutralPosition), std::max(position, kBandNeutralPosition)};
}

}  // namespace lumbrisk
