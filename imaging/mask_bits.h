// Bits of a 1-bit mask row: one bit per pixel, the most significant bit first.
#pragma once

#include <cstdint>
#include <cstring>

namespace lumbrisk {

inline bool MaskBit(const uint8_t* row, int64_t x)
{
    return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}

inline void SetMaskBit(uint8_t* row, int64_t x)
{
    row[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

inline void ClearMaskBit(uint8_t* row, int64_t x)
{
    row[x >> 3] &= static_cast<uint8_t>(~(0x80u >> (x & 7)));
}

// Clears bits [first, last): single bits up to a byte boundary, whole bytes, then the rest.
inline void ClearMaskBits(uint8_t* row, int64_t first, int64_t last)
{
    for (; first < last && (first & 7) != 0; ++first)
        ClearMaskBit(row, first);
    if (const int64_t bytes = (last - first) / 8; bytes > 0) {
        std::memset(row + (first >> 3), 0, static_cast<size_t>(bytes));
        first += 8 * bytes;
    }
    for (; first < last; ++first)
        ClearMaskBit(row, first);
}

}  // namespace lumbrisk
