#include "imaging/sharpness.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/rounding.h"
#include "common/vector_clones.h"

namespace lumbrisk {

namespace {

using TWeightTable = std::array<int32_t, 256>;

TWeightTable WeightTable(float weight)
{
    TWeightTable table{};
    for (int index = 0; index < 256; ++index)
        table[static_cast<size_t>(index)] =
            static_cast<int32_t>(RoundHalfEven(256.0L * index * static_cast<long double>(weight)));
    return table;
}

// A source row's channel values through the three weight tables, with the edge pixels
// replicated one place outward: element 3 (x + 1) + c belongs to pixel x, channel c.
struct TRowTerms {
    std::vector<int32_t> Corner, Edge, Centre;
};

struct TWeightTables {
    TWeightTable Corner, Edge, Centre;
};

void LookUpRow(const uint8_t* row, int32_t width, const TWeightTables& tables, TRowTerms& terms)
{
    const auto length = static_cast<size_t>(3 * (width + 2));
    terms.Corner.resize(length);
    terms.Edge.resize(length);
    terms.Centre.resize(length);
    for (int32_t i = 0; i < 3 * width; ++i) {
        const uint8_t level = row[i];
        terms.Corner[static_cast<size_t>(i + 3)] = tables.Corner[level];
        terms.Edge[static_cast<size_t>(i + 3)] = tables.Edge[level];
        terms.Centre[static_cast<size_t>(i + 3)] = tables.Centre[level];
    }
    for (std::vector<int32_t>* values : {&terms.Corner, &terms.Edge, &terms.Centre}) {
        std::copy_n(values->begin() + 3, 3, values->begin());
        std::copy_n(values->end() - 6, 3, values->end() - 3);
    }
}

// One output row from the terms of the rows above, at and below it: the left and right
// columns weigh corner, edge, corner and the middle column edge, centre, edge; the sum is
// clamped to 0..65535 and shifted down by 8.
LUMBRISK_CLONES void SharpenRow(const int32_t* __restrict aboveCorner, const int32_t* __restrict aboveEdge,
                                const int32_t* __restrict middleEdge, const int32_t* __restrict middleCentre,
                                const int32_t* __restrict belowCorner, const int32_t* __restrict belowEdge,
                                int32_t width, int32_t* __restrict sides, uint8_t* __restrict out)
{
    for (int32_t i = 0; i < 3 * (width + 2); ++i)
        sides[i] = aboveCorner[i] + middleEdge[i] + belowCorner[i];
    for (int32_t i = 0; i < 3 * width; ++i) {
        const int32_t sum = sides[i] + aboveEdge[i + 3] + middleCentre[i + 3] + belowEdge[i + 3] + sides[i + 6];
        out[i] = static_cast<uint8_t>(std::clamp(sum, 0, 65535) >> 8);
    }
}

}  // namespace

void ApplySharpness(const TBitmapView& source, const TBitmapView& destination, int32_t value)
{
    const bool sharpen = value >= 0;
    const long double strength = sharpen ? value / 2 : -static_cast<long double>(value);
    const long double cornerBase = sharpen ? -0.3L : 1.0L / 14;
    const long double edgeBase = sharpen ? -0.6L : 2.0L / 14;
    const auto corner = static_cast<float>(strength * cornerBase / 100);
    const auto edge = static_cast<float>(strength * edgeBase / 100);
    float others = 0.0f;
    for (int index = 0; index < 4; ++index)
        others += corner + edge;
    const TWeightTables tables{WeightTable(corner), WeightTable(edge), WeightTable(1.0f - others)};

    // The terms of the last three source rows looked up, each row once; rows past the top and
    // bottom edges are the edge rows again.
    const int32_t width = source.Width;
    std::array<TRowTerms, 3> ring;
    std::array<int32_t, 3> ringRow = {-1, -1, -1};
    auto termsOf = [&](int32_t y) -> const TRowTerms& {
        const size_t slot = static_cast<size_t>(y % 3);
        if (ringRow[slot] != y) {
            LookUpRow(source.Row(y), width, tables, ring[slot]);
            ringRow[slot] = y;
        }
        return ring[slot];
    };
    std::vector<int32_t> sides(static_cast<size_t>(3 * (width + 2)));
    for (int32_t y = 0; y < source.Height; ++y) {
        const TRowTerms& above = termsOf(y > 0 ? y - 1 : 0);
        const TRowTerms& middle = termsOf(y);
        const TRowTerms& below = termsOf(y + 1 < source.Height ? y + 1 : y);
        SharpenRow(above.Corner.data(), above.Edge.data(), middle.Edge.data(), middle.Centre.data(),
                   below.Corner.data(), below.Edge.data(), width, sides.data(), destination.Row(y));
    }
}

}  // namespace lumbrisk
