// The numeric rules of the compression panel: how slider positions become stored levels and
// equalizer bands, how a typed target becomes a number, and which stretch of each slider is
// highlighted. Pure functions, so the panel's widgets only carry values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumbrisk {

// Level sliders run 1..100 from fine to coarse, so the quality is 101 − position (1 → 100).
constexpr int kLevelMinPosition = 1;
constexpr int kLevelMaxPosition = 100;
constexpr uint8_t QualityOfPosition(int position)
{
    return static_cast<uint8_t>(101 - position);
}
constexpr int PositionOfQuality(uint8_t quality)
{
    return 101 - quality;
}

// Equalizer sliders run 0..100 with 50 neutral; a band is 50 − position (−50..50).
constexpr int kBandMinPosition = 0;
constexpr int kBandMaxPosition = 100;
constexpr int kBandNeutralPosition = 50;
constexpr int8_t BandOfPosition(int position)
{
    return static_cast<int8_t>(kBandNeutralPosition - position);
}
constexpr int PositionOfBand(int8_t band)
{
    return kBandNeutralPosition - band;
}

// A typed target: the whole text (blanks around it allowed) read as a decimal number, rounded
// half away from zero and raised to at least 1. Nothing for text that is not a number.
std::optional<int32_t> ParseTargetText(std::string_view text);

// The stretch of a slider drawn highlighted, in positions; From <= To.
struct TSliderHighlight {
    int From = 0;
    int To = 0;
    friend bool operator==(const TSliderHighlight&, const TSliderHighlight&) = default;
};

// A base level slider: with a held target the stretch between it and the other level slider
// (a disabled one counts as 50), otherwise from 1 to the position.
TSliderHighlight BaseLevelHighlight(int position, bool targetHeld, int otherPosition, bool otherEnabled);

// An equalizer slider: in Full Control (without a held target) from the position to 100,
// otherwise between the neutral 50 and the position.
TSliderHighlight BandHighlight(int position, bool fullControl, bool targetHeld);

}  // namespace lumbrisk
