/*
 * Builds the disc window row by row, derives the per-row members that enter and leave on a
 * one-pixel move to the right, and turns members into byte offsets for one row stride; WindowEdges
 * relies on the row order DiscWindow produces.
 */
#include "imaging/prefilter_window.h"

namespace lumbrisk {

std::vector<TWindowMember> DiscWindow(int32_t radius)
{
    const int32_t limit = radius == 1 ? 2 : radius * radius;
    std::vector<TWindowMember> window;
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= limit)
                window.push_back({dx, dy});
    return window;
}

TWindowEdges WindowEdges(const std::vector<TWindowMember>& window)
{
    // Members come row by row, so each row's first and last member are its two ends.
    TWindowEdges edges;
    for (size_t member = 0; member < window.size(); ++member) {
        const TWindowMember& current = window[member];
        if (member == 0 || window[member - 1].Dy != current.Dy)
            edges.Leaving.push_back({current.Dx - 1, current.Dy});
        if (member + 1 == window.size() || window[member + 1].Dy != current.Dy)
            edges.Entering.push_back(current);
    }
    return edges;
}

std::vector<ptrdiff_t> WindowOffsets(const std::vector<TWindowMember>& window, ptrdiff_t rowStep)
{
    std::vector<ptrdiff_t> offsets;
    offsets.reserve(window.size());
    for (const TWindowMember& member : window)
        offsets.push_back(member.Dy * rowStep + member.Dx * 3);
    return offsets;
}

}  // namespace lumbrisk
