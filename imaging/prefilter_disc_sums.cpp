/*
 * Sums the disc window's channels for a run of pixels, chunk by chunk. The constructor sorts the
 * disc's rows into groups of equal half width and sizes the scratch buffers. Compute cuts the run
 * into chunks. For each group, SumChunk adds the group's rows into column sums with ColumnPair,
 * then adds runs of those columns into the chunk's sums with AddRuns. When a window's sums fit 16
 * bits, the work is done in the uint16_t buffers and Widen copies the result into the caller's
 * 32-bit sums. The scratch buffers are members, so all calls on one object share them.
 */
#include "imaging/prefilter_disc_sums.h"

#include <algorithm>

#include "common/vector_clones.h"

namespace lumbrisk {

namespace {

// Pixels per pass: a pass's column sums and window sums stay in the first-level cache.
constexpr int32_t kChunkPixels = 256;

// The loops are templates inlined into one cloned function per sum type: clang (14) does not
// clone function templates.

// columns[j] = base[j] for the centre row, else base[j + distance × rowStep] + base[j − distance
// × rowStep]; added to what columns holds when `add` is set.
template <typename SumType>
[[gnu::always_inline]] inline void ColumnPairLoops(const uint8_t* base, ptrdiff_t offset, int32_t length, bool add,
                                                   SumType* __restrict columns)
{
    // offset is distance × rowStep. Offset 0 marks the centre row, which has no partner and is
    // counted once.
    const uint8_t* above = base - offset;
    const uint8_t* below = base + offset;
    if (offset == 0) {
        if (add)
            for (int32_t j = 0; j < length; ++j)
                columns[j] = static_cast<SumType>(columns[j] + base[j]);
        else
            for (int32_t j = 0; j < length; ++j)
                columns[j] = base[j];
    } else if (add) {
        for (int32_t j = 0; j < length; ++j)
            columns[j] = static_cast<SumType>(columns[j] + above[j] + below[j]);
    } else {
        for (int32_t j = 0; j < length; ++j)
            columns[j] = static_cast<SumType>(above[j] + below[j]);
    }
}

// sums[i] (+)= columns[i] + columns[i + 3] + … + columns[i + 3 × 2 halfWidth]: the run of
// 2 halfWidth + 1 pixels centred on each pixel, channel by channel.
template <typename SumType>
[[gnu::always_inline]] inline void AddRunsLoops(const SumType* __restrict columns, int32_t halfWidth, int32_t length,
                                                bool add, SumType* __restrict sums)
{
    if (!add)
        for (int32_t i = 0; i < length; ++i)
            sums[i] = columns[i];
    else
        for (int32_t i = 0; i < length; ++i)
            sums[i] = static_cast<SumType>(sums[i] + columns[i]);
    // columns starts halfWidth pixels left of the first pixel. Shifts of 0..2 halfWidth pixels, 3
    // bytes each, therefore cover the run centred on each pixel.
    for (int32_t step = 1; step <= 2 * halfWidth; ++step) {
        const SumType* shifted = columns + 3 * step;
        for (int32_t i = 0; i < length; ++i)
            sums[i] = static_cast<SumType>(sums[i] + shifted[i]);
    }
}

LUMBRISK_CLONES void ColumnPair(const uint8_t* base, ptrdiff_t offset, int32_t length, bool add,
                                uint16_t* __restrict columns)
{
    ColumnPairLoops(base, offset, length, add, columns);
}

LUMBRISK_CLONES void ColumnPair(const uint8_t* base, ptrdiff_t offset, int32_t length, bool add,
                                int32_t* __restrict columns)
{
    ColumnPairLoops(base, offset, length, add, columns);
}

LUMBRISK_CLONES void AddRuns(const uint16_t* __restrict columns, int32_t halfWidth, int32_t length, bool add,
                             uint16_t* __restrict sums)
{
    AddRunsLoops(columns, halfWidth, length, add, sums);
}

LUMBRISK_CLONES void AddRuns(const int32_t* __restrict columns, int32_t halfWidth, int32_t length, bool add,
                             int32_t* __restrict sums)
{
    AddRunsLoops(columns, halfWidth, length, add, sums);
}

LUMBRISK_CLONES void Widen(const uint16_t* __restrict narrow, int32_t length, int32_t* __restrict wide)
{
    for (int32_t i = 0; i < length; ++i)
        wide[i] = narrow[i];
}

}  // namespace

TDiscSums::TDiscSums(const std::vector<TWindowMember>& window)
{
    // The disc is symmetric, so the rows at Dy ≥ 0 describe it, and radius is the largest Dy.
    int32_t radius = 0;
    for (const TWindowMember& member : window)
        radius = std::max(radius, member.Dy);
    for (int32_t distance = 0; distance <= radius; ++distance) {
        int32_t halfWidth = -1;
        for (const TWindowMember& member : window)
            if (member.Dy == distance)
                halfWidth = std::max(halfWidth, member.Dx);
        // A distance with no member contributes nothing and is skipped.
        if (halfWidth < 0)
            continue;
        // Distances whose rows have the same half width share a group, so their column sums are
        // added together before one pass of AddRuns.
        auto group = std::find_if(Groups_.begin(), Groups_.end(),
                                  [&](const TRowGroup& known) { return known.HalfWidth == halfWidth; });
        if (group == Groups_.end())
            group = Groups_.insert(Groups_.end(), TRowGroup{halfWidth, {}});
        group->Distances.push_back(distance);
    }
    int32_t widest = 0;
    for (const TRowGroup& group : Groups_)
        widest = std::max(widest, group.HalfWidth);
    // The column buffer holds the chunk plus the widest margin on both sides, 3 channels per
    // pixel. A widest half width of 5 gives 3 × 266 = 798 entries.
    const auto columns = static_cast<size_t>(3 * (kChunkPixels + 2 * widest));
    // The largest sum is 255 per member, so up to 257 members it fits 16 bits. Narrow sums need a
    // buffer of their own because the caller's sums are 32-bit. Wide sums go straight into the
    // caller's buffer.
    Narrow_ = 255 * window.size() <= 65535;
    if (Narrow_) {
        NarrowColumns_.resize(columns);
        NarrowSums_.resize(static_cast<size_t>(3 * kChunkPixels));
    } else {
        WideColumns_.resize(columns);
    }
}

void TDiscSums::Compute(const uint8_t* centre, ptrdiff_t rowStep, int32_t count, int32_t* sums)
{
    // Chunks hold 256 pixels each: a count of 600 is summed as 256, 256 and 88.
    for (int32_t start = 0; start < count; start += kChunkPixels) {
        const int32_t pixels = std::min(kChunkPixels, count - start);
        const uint8_t* first = centre + 3 * static_cast<ptrdiff_t>(start);
        int32_t* chunkSums = sums + 3 * static_cast<ptrdiff_t>(start);
        if (Narrow_) {
            SumChunk(first, rowStep, pixels, NarrowColumns_.data(), NarrowSums_.data());
            Widen(NarrowSums_.data(), 3 * pixels, chunkSums);
        } else {
            SumChunk(first, rowStep, pixels, WideColumns_.data(), chunkSums);
        }
    }
}

template <typename SumType>
void TDiscSums::SumChunk(const uint8_t* first, ptrdiff_t rowStep, int32_t pixels, SumType* columns, SumType* sums)
{
    // The first group overwrites sums, and the first distance of each group overwrites columns.
    // The buffers therefore need no clearing between chunks.
    bool add = false;
    for (const TRowGroup& group : Groups_) {
        const uint8_t* left = first - 3 * group.HalfWidth;
        // The group's columns cover the chunk plus halfWidth pixels on each side.
        const int32_t length = 3 * (pixels + 2 * group.HalfWidth);
        bool addColumns = false;
        for (const int32_t distance : group.Distances) {
            ColumnPair(left, distance * rowStep, length, addColumns, columns);
            addColumns = true;
        }
        AddRuns(columns, group.HalfWidth, 3 * pixels, add, sums);
        add = true;
    }
}

}  // namespace lumbrisk
