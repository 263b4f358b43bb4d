// Compression ratios: pixels × 3 bytes over the compressed size, and the rounded ratio the
// document keeps when no target is held.
#pragma once

#include <cstdint>

namespace lumbrisk {

// Width × height × 3 / compressed bytes; 0 when there is nothing compressed.
long double CompressionRatio(int64_t width, int64_t height, int64_t compressedBytes);

// The ratio as shown when no target is held: tens above 50, fives above 8, else whole
// numbers of at least 1 (halves to even throughout).
float DisplayRatio(long double ratio);

}  // namespace lumbrisk
