// Rounding rules shared by the engine and image processing: nearest integer with halves to
// the even neighbour, computed on extended precision (long double). std::round is never used
// because it sends halves away from zero.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace lumbrisk {

// Nearest integer, halves to even. Relies on the default rounding mode (FE_TONEAREST),
// which nothing in the program changes.
inline int64_t RoundHalfEven(long double value)
{
    return static_cast<int64_t>(std::nearbyintl(value));
}

// The same rule on a single-precision value: float → nearest integer, halves to even.
inline int32_t RoundHalfEvenFloat(float value)
{
    return static_cast<int32_t>(std::nearbyintf(value));
}

template <typename ValueType>
constexpr ValueType ClampValue(ValueType value, ValueType low, ValueType high)
{
    return value < low ? low : (value > high ? high : value);
}

}  // namespace lumbrisk
