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

std::vector<ptrdiff_t> WindowOffsets(const std::vector<TWindowMember>& window, ptrdiff_t rowStep)
{
    std::vector<ptrdiff_t> offsets;
    offsets.reserve(window.size());
    for (const TWindowMember& member : window)
        offsets.push_back(member.Dy * rowStep + member.Dx * 3);
    return offsets;
}

}  // namespace lumbrisk
