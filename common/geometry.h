// Points and rectangles in pixel coordinates. TRect's Right and Bottom are exclusive unless a
// routine says it takes an inclusive rectangle.
#pragma once

#include <cstdint>

namespace lumbrisk {

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace lumbrisk
