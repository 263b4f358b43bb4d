// Corrections in which a channel's new value depends only on its old value and on the pixel's
// table luma (Saturation, Contrast): one 256 × 256 byte table indexed by (luma, channel value),
// built before the pixel loop, so that a pixel costs six lookups.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "bitmap/bitmap.h"

namespace lumbrisk {

// entry[luma][level] is the new value of a channel at `level` in a pixel of that table luma.
using TLumaChannelTable = std::array<std::array<uint8_t, 256>, 256>;

// Fills a table on the heap (64 KiB) from rule(luma, level) → byte.
template <typename RuleType>
std::unique_ptr<TLumaChannelTable> MakeLumaChannelTable(RuleType rule)
{
    auto table = std::make_unique<TLumaChannelTable>();
    for (int luma = 0; luma < 256; ++luma)
        for (int level = 0; level < 256; ++level)
            (*table)[static_cast<size_t>(luma)][static_cast<size_t>(level)] = rule(luma, level);
    return table;
}

// Every channel c of every pixel becomes table[Y][c], Y the pixel's table luma. Source and
// destination are 24-bit views of the same size and may be the same memory.
void ApplyLumaChannelTable(const TBitmapView& source, const TBitmapView& destination, const TLumaChannelTable& table);

}  // namespace lumbrisk
