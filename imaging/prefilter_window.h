// The neighbourhood of a prefilter: a disc of pixels around the centre, walked as a list of
// byte offsets for one row stride, and the mirror rule that extends a picture past its edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumbrisk {

// Radii the filters accept; anything else is clamped into this range.
constexpr int32_t kMinPrefilterRadius = 1;
constexpr int32_t kMaxPrefilterRadius = 32;

struct TWindowMember {
    int32_t Dx = 0;
    int32_t Dy = 0;
};

// All offsets with dx² + dy² ≤ r², the centre included, row by row from the top; radius 1 takes
// the full 3 × 3 square (dx² + dy² ≤ 2) so that it is more than a cross. Sizes: r = 1: 9,
// 2: 13, 3: 29, 5: 81, 9: 253.
std::vector<TWindowMember> DiscWindow(int32_t radius);

// What changes when the window's centre moves one pixel to the right, relative to the new
// centre: per row of the disc, the member that joins at its right end and the pixel that left
// from its left end.
struct TWindowEdges {
    std::vector<TWindowMember> Entering;
    std::vector<TWindowMember> Leaving;
};
TWindowEdges WindowEdges(const std::vector<TWindowMember>& window);

// Byte offset of each member from the centre pixel of a 24-bit buffer whose row y + 1 lies
// `rowStep` bytes after row y (negative for bottom-up storage).
std::vector<ptrdiff_t> WindowOffsets(const std::vector<TWindowMember>& window, ptrdiff_t rowStep);

// Coordinate `position` of a line of `size` pixels mirrored into it, the edge pixel repeated:
// −1 − k takes k, size + k takes size − 1 − k, and what still falls outside (lines shorter than
// the window) is clamped to the nearest edge.
inline int32_t MirrorCoordinate(int32_t position, int32_t size)
{
    if (position < 0)
        position = -1 - position;
    else if (position >= size)
        position = 2 * size - 1 - position;
    return position < 0 ? 0 : (position >= size ? size - 1 : position);
}

}  // namespace lumbrisk
