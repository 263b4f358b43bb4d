/*
 * Maps the toolbar's position names to OverlayHPos and OverlayVPos, and its tolerance slider to a
 * level on a piecewise scale.
 */
#include "imaging/overlay_toolbar.h"

#include <algorithm>
#include <array>

namespace lumbrisk {

namespace {

// "Center " carries its trailing space: it is the name the box shows and matches on.
constexpr std::array<TOverlayPositionPreset, 9> kPresets = {{
    {"Top Left", 0, 0},
    {"Top Center", 50, 0},
    {"Top Right", 100, 0},
    {"Center Left", 0, 50},
    {"Center ", 50, 50},
    {"Center Right", 100, 50},
    {"Bottom Left", 0, 100},
    {"Bottom Center", 50, 100},
    {"Bottom Right", 100, 100},
}};

}  // namespace

std::span<const TOverlayPositionPreset> OverlayPositionPresets()
{
    return kPresets;
}

std::optional<TOverlayPositionPreset> OverlayPositionPreset(std::string_view name)
{
    // Exact match, so "Center" without its space, or "Defined", gives none.
    for (const TOverlayPositionPreset& preset : kPresets)
        if (preset.Name == name)
            return preset;
    return std::nullopt;
}

int32_t ToleranceLevelOfSlider(int32_t position)
{
    // Pieces meet: 50 gives 50 on both sides; 80 gives 2·80 − 50 = 110 = 7·80 − 450; 81 gives 117;
    // 100 gives 250.
    const int32_t p = std::clamp(position, 0, 100);
    if (p <= 50)
        return p;
    if (p <= 80)
        return 2 * p - 50;
    return 7 * p - 450;
}

}  // namespace lumbrisk
