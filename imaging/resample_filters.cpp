/*
 * Defines the B-Spline, Bell and Mitchell kernels and a table pairing each with its name and the
 * distance beyond which it is zero.
 */
#include "imaging/resample_filters.h"

namespace lumbrisk {

namespace {

float Magnitude(float x)
{
    return x < 0.0f ? -x : x;
}

float BSpline(float x)
{
    const float t = Magnitude(x);
    // The pieces meet at t = 1, where both give 1/6; the value at 0 is 2/3.
    if (t < 1.0f)
        return 0.5f * t * t * t - t * t + 2.0f / 3.0f;
    if (t < 2.0f) {
        const float rest = 2.0f - t;
        return rest * rest * rest / 6.0f;
    }
    return 0.0f;
}

float Bell(float x)
{
    const float t = Magnitude(x);
    // At t = 0.5 both pieces give 0.5, so the kernel has no jump there.
    if (t < 0.5f)
        return 0.75f - t * t;
    if (t < 1.5f) {
        const float rest = t - 1.5f;
        return 0.5f * rest * rest;
    }
    return 0.0f;
}

float Mitchell(float x)
{
    const float t = Magnitude(x);
    if (t < 1.0f)
        return (7.0f * t * t * t - 12.0f * t * t + 16.0f / 3.0f) / 6.0f;
    if (t < 2.0f)
        return (-(7.0f / 3.0f) * t * t * t + 12.0f * t * t - 20.0f * t + 32.0f / 3.0f) / 6.0f;
    return 0.0f;
}

// The order must match rmBSpline, rmBell and rmMitchell, which index this table.
constexpr std::array<TResampleFilter, 3> kFilters = {{
    {"B-Spline", BSpline, 2.0f},
    {"Bell", Bell, 1.5f},
    {"Mitchell", Mitchell, 2.0f},
}};

}  // namespace

const std::array<TResampleFilter, 3>& ResampleFilters()
{
    return kFilters;
}

}  // namespace lumbrisk
