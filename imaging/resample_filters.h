// The kernels of the two-pass resampling filters. Arguments, values and every intermediate
// result are single precision, so each method gives the same weights everywhere.
#pragma once

#include <array>
#include <string_view>

namespace lumbrisk {

struct TResampleFilter {
    std::string_view Name;
    float (*Kernel)(float x);  // symmetric, 0 from |x| ≥ Support on
    float Support;
};

// Index = the profile's resampling method 0..2: B-Spline, Bell, Mitchell (B = C = 1/3).
const std::array<TResampleFilter, 3>& ResampleFilters();

}  // namespace lumbrisk
