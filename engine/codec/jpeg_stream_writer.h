// Writes a stream from coefficient blocks with a fresh compressor (internal to engine/codec).
//
// A compressor is never reused: the library keeps Huffman tables of an optimized or
// progressive run in its defaults, and a later plain run would write a corrupt file. The
// library makes the MCU padding blocks itself; FillRow only fills real blocks.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/codec/jpeg_library.h"
#include "engine/codec/jpeg_memory_io.h"
#include "engine/codec/jpeg_types.h"

namespace lumbrisk::codec_detail {

struct TStreamComponent {
    TComponentSampling Sampling;
    int TableSlot = 0;  // 0..3, as written to the file
};

struct TStreamLayout {
    int32_t Width = 0;
    int32_t Height = 0;
    J_COLOR_SPACE ColourSpace = JCS_YCbCr;
    std::vector<TStreamComponent> Components;
    std::array<std::optional<std::array<uint16_t, 64>>, NUM_QUANT_TBLS> Tables;  // natural order
};

// Called once per block row of each component, components in order, rows top to bottom, with
// room for the component's real blocks. Pass counts as the first pass of progress.
using TBlockRowFiller = std::function<void(int component, int32_t blockRow, JBLOCKROW row)>;

// Blocks across and down of each component of the layout (the library's own rule).
std::vector<std::pair<int32_t, int32_t>> BlockCounts(const TStreamLayout& layout);

void WriteStream(const TStreamLayout& layout, const TStreamOptions& options, const TBlockRowFiller& fillRow,
                 TByteSink& sink, TWarningList* warnings, TCodecProgress* progress);

}  // namespace lumbrisk::codec_detail
