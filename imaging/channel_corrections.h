// The corrections that change each pixel on its own through 256-entry tables built before the
// pixel loop: per-channel multipliers (Brightness, Color Levels, Temperature) and Saturation.
// Source and destination are 24-bit views of the same size and may be the same memory.
#pragma once

#include <array>
#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// TC[i] = min(255, round(i × mC)) with mC = 1 + percent/100 held in single precision (a negative
// factor, from values outside the sliders' range, gives 0).
std::array<uint8_t, 256> MultiplierTable(int32_t percent);

// Each pixel becomes (TR[R], TG[G], TB[B]).
void ApplyChannelMultipliers(const TBitmapView& source, const TBitmapView& destination, int32_t redPercent,
                             int32_t greenPercent, int32_t bluePercent);

// Brightness −100..100: every channel by trunc(value / 2) percent, factors 0.5 .. 1.5.
void ApplyBrightness(const TBitmapView& source, const TBitmapView& destination, int32_t value);
// Temperature −100..100: red by round(value / 10) percent, blue by −round(value / 4) percent.
void ApplyTemperature(const TBitmapView& source, const TBitmapView& destination, int32_t value);

// Saturation −100..100: each channel c becomes c + round((c − Y) × value / 100), Y the pixel's
// table luma, clamped to 0..255; −100 gives grey Y.
void ApplySaturation(const TBitmapView& source, const TBitmapView& destination, int32_t value);

}  // namespace lumbrisk
