// The red-eye pixel rule and the correction of one round spot. Pure functions on views; the
// list of spots a user places lives in red_eye_spots.h.
#pragma once

#include <cstdint>

#include "common/geometry.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

// A spot around one pupil: centre in picture pixels, radius 1..18.
struct TRedEyeSpot {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Radius = 0;
    friend bool operator==(const TRedEyeSpot&, const TRedEyeSpot&) = default;
};

// Applies the rule to one blue, green, red pixel. With Y = round(0.299R + 0.587G + 0.114B)
// (extended precision, halves to even) and each threshold round(k × R): a dark pixel that is
// not red enough (Y < 20 and Y ≥ 0.68R) stays; Y ≤ 0.67R becomes dark grey round(0.49Y);
// Y ≤ 0.76R becomes grey Y; Y ≤ 0.86R keeps G and B with R = round(0.9R); anything else stays.
void RemoveRedEye(uint8_t* blueGreenRed);

// The (2r + 1)-pixel square of the spot, clipped to a width × height picture (exclusive right
// and bottom); empty when the spot lies wholly outside.
TRect RedEyeSquare(const TRedEyeSpot& spot, int32_t width, int32_t height);

// True for the square's pixels that the rule changes: those strictly inside the circle
// inscribed in the square. The circle's one-pixel outline is the ring of pixels whose centre
// lies within half a pixel of the radius, so inside means a distance below r − 0.5.
bool InsideRedEyeCircle(int32_t offsetX, int32_t offsetY, int32_t radius);

// Writes the spot's square into `after` from `source` (same size, 24-bit, either row order):
// the pixels inside the circle through the rule, the others as the source has them, so an
// earlier spot's correction outside this circle is undone.
void CorrectRedEyeSpot(const TBitmapView& source, const TBitmapView& after, const TRedEyeSpot& spot);

// Copies the spot's square from `source` into `after` unchanged.
void RestoreRedEyeSquare(const TBitmapView& source, const TBitmapView& after, const TRedEyeSpot& spot);

// The radius the size slider (positions 1..18) stands for: its right end gives the smallest.
constexpr int32_t RedEyeRadiusFromSlider(int32_t position)
{
    return 18 + 1 - position;
}

}  // namespace lumbrisk
