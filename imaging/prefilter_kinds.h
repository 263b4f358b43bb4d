// The five prefilter kinds behind one interface, and the one table that names them. A kind is
// made for one band call with its factors worked out once; it then filters pixel after pixel,
// each from the members of its window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lumbrisk {

// What a band call knows before its first pixel.
struct TPrefilterFactors {
    int32_t Strength = 0;     // 0..100
    int32_t Radius = 1;       // 1..32
    int32_t WindowSize = 9;   // members of the window, the centre included
    int32_t RankPercent = 50; // rank of the luma equalizer's reference level, 0..100
};

class TPrefilterKind {
public:
    virtual ~TPrefilterKind() = default;
    // Writes blue, green, red of the filtered pixel at `centre` into `out`; `offsets` holds the
    // byte offsets of the WindowSize members, valid for the buffer `centre` points into.
    virtual void FilterPixel(const uint8_t* centre, const ptrdiff_t* offsets, uint8_t* out) = 0;
};

struct TPrefilterKindEntry {
    int32_t Kind;        // the profile's ActiveFilter value, 1..5
    int32_t FilterCode;  // the code the encoding run passes for it
    const char* Name;
    std::unique_ptr<TPrefilterKind> (*Make)(const TPrefilterFactors& factors);
};

std::span<const TPrefilterKindEntry> PrefilterKinds();
// The entry of a profile kind or of a filter code; null for anything else (0 included).
const TPrefilterKindEntry* PrefilterKindEntry(int32_t kind);
const TPrefilterKindEntry* PrefilterCodeEntry(int32_t filterCode);

// Half the window, rounded half to even and at least 1: the rank of the medians (4 for 9
// members, 6 for 13, 40 for 81).
int32_t HalfWindowCount(int32_t windowSize);

}  // namespace lumbrisk
