// The values behind the overlay toolbar's controls: the position presets and the tolerance
// slider's scale, which is finer near 0 where small tolerances matter.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumbrisk {

struct TOverlayPositionPreset {
    std::string_view Name;  // as the position box lists it
    uint8_t HPos = 0;       // OverlayHPos
    uint8_t VPos = 0;       // OverlayVPos
};

// The nine presets, from "Top Left" to "Bottom Right", in the order the box lists them.
std::span<const TOverlayPositionPreset> OverlayPositionPresets();

// The preset of that name; none for "Defined" (the sliders keep their values) or an unknown name.
std::optional<TOverlayPositionPreset> OverlayPositionPreset(std::string_view name);

// Tolerance slider position 0..100 → OverlayToleranceLevel 0..250: p up to 50, then 2p − 50 up
// to 80, then 7p − 450. Positions outside 0..100 are taken as the nearest end.
int32_t ToleranceLevelOfSlider(int32_t position);

}  // namespace lumbrisk
