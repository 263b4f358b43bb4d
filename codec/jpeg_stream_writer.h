// Writes a stream from coefficient blocks with a fresh compressor (internal to codec/).
//
// A compressor is never reused: the library keeps Huffman tables of an optimized or
// progressive run in its defaults, and a later plain run would write a corrupt file.
// The library reads the blocks straight from the caller's memory: its coefficient arrays are
// replaced by ours through the memory manager's access function, so no 36–72 MB array is
// allocated (and page-faulted in) per run. The library makes the MCU padding blocks itself
// and reads only real blocks.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "codec/jpeg_library.h"
#include "codec/jpeg_memory_io.h"
#include "codec/jpeg_types.h"

namespace lumbrisk::codec_detail {

struct TStreamComponent {
    TComponentSampling Sampling;
    int TableSlot = 0;                // 0..3, as written to the file
    const int16_t* Blocks = nullptr;  // real blocks row by row, 64 values each, natural order
};

struct TStreamLayout {
    int32_t Width = 0;
    int32_t Height = 0;
    J_COLOR_SPACE ColourSpace = JCS_YCbCr;
    std::vector<TStreamComponent> Components;
    std::array<std::optional<std::array<uint16_t, 64>>, NUM_QUANT_TBLS> Tables;  // natural order
    // When set, called on the library's thread before it reads block rows [0, endRow) of a
    // component, so blocks may still be in the making while the stream is written; it may
    // wait for them, or throw to end the run.
    std::function<void(size_t component, int32_t endRow)> AwaitBlockRows;
};

// Called after the file header is written and before the library reads any block, with the
// number of passes the library will make; may fill the blocks (the caller's first pass).
using TBlocksPreparer = std::function<void(int libraryPasses)>;

// Blocks across and down of each component of the layout (the library's own rule).
std::vector<std::pair<int32_t, int32_t>> BlockCounts(const TStreamLayout& layout);

void WriteStream(const TStreamLayout& layout, const TStreamOptions& options, const TBlocksPreparer& prepareBlocks,
                 TByteSink& sink, TWarningList* warnings, TCodecProgress* progress);

}  // namespace lumbrisk::codec_detail
