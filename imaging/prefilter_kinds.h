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
    int32_t Strength = 0;      // 0..100
    int32_t Radius = 1;        // 1..32
    int32_t WindowSize = 9;    // members of the window, the centre included
    int32_t RankPercent = 50;  // rank of the luma equalizer's reference level, 0..100
};

// Byte offsets of the window for the buffer being read (see prefilter_window.h).
struct TWindowWalk {
    std::span<const ptrdiff_t> Members;   // every member, from the centre
    std::span<const ptrdiff_t> Entering;  // joining when the centre moves right, from the new centre
    std::span<const ptrdiff_t> Leaving;   // leaving when the centre moves right, from the new centre
};

// A kind keeps the counts or sums of the current window and slides it along a row, so a pixel
// costs the window's two edges instead of all its members.
class TPrefilterKind {
public:
    virtual ~TPrefilterKind() = default;
    // Takes the window around `centre` from all its members.
    virtual void Begin(const uint8_t* centre, const TWindowWalk& walk) = 0;
    // Moves the window one pixel to the right; `centre` is the new centre.
    virtual void Advance(const uint8_t* centre, const TWindowWalk& walk) = 0;
    // Writes blue, green, red of the pixel at `centre`, filtered over the current window.
    virtual void Filter(const uint8_t* centre, uint8_t* out) = 0;
    // Filters `count` consecutive pixels from `centre` into out[0 .. 3 count), each from its
    // whole window, as Begin / Advance / Filter along the run would; `walk` holds the offsets
    // for `rowStep`, the buffer's distance from row y to row y + 1.
    virtual void FilterRun(const uint8_t* centre, const TWindowWalk& walk, ptrdiff_t rowStep, int32_t count,
                           uint8_t* out) = 0;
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
