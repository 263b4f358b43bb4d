// Selection units of selective compression (rectangles, ellipses, polygons) and their flat
// encoding in a profile's SelectionData. Coordinates are millionths of the picture width (x)
// and height (y), so a unit fits any picture size.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/geometry.h"
#include "engine/profile.h"

namespace lumbrisk {

struct TSelectionUnit {
    int32_t Kind = skRectangle;  // 0 rectangle, 1 ellipse, 2 polygon, others carried alone
    TPoint Begin;                // rectangle/ellipse corners; a polygon's first and last point
    TPoint End;
    std::vector<TPoint> Points;  // polygon points
    bool Finished = false;       // drawing is complete
    friend bool operator==(const TSelectionUnit&, const TSelectionUnit&) = default;
};

using TSelectionData = std::array<int32_t, kSelectionDataSize>;

// Encodes the finished units in order. Units that would not fit the array are left out from
// the first one that does not fit, so the data never runs past its bounds. Returns the number
// of units encoded.
int32_t EncodeSelectionUnits(const std::vector<TSelectionUnit>& units, TSelectionData& data);

// Decodes the units of the data, each marked finished. Counts that point past the array end
// the decoding at the last whole unit.
std::vector<TSelectionUnit> DecodeSelectionUnits(const TSelectionData& data);

}  // namespace lumbrisk
