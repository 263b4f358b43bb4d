/*
 * Writes a JPEG stream from coefficient blocks that the caller holds, using a fresh library
 * compressor set up from a layout and options. WriteStream sets the image size, colour space,
 * component count, quantization tables and sampling. It then hands the library row-pointer tables
 * into the caller's memory in place of its virtual coefficient arrays, writes the extra markers,
 * lets the preparer run, and finishes. AccessOwnBlocks is installed as the memory manager's access
 * function, so every block-row read passes through it and through the optional AwaitBlockRows
 * hook. BlockCounts gives the per-component block grid that both WriteStream and callers rely on.
 */
#include "codec/jpeg_stream_writer.h"

#include <algorithm>

#include "codec/jpeg_memory_io_detail.h"

namespace lumbrisk::codec_detail {
namespace {

int32_t CeilDiv(int64_t numerator, int64_t denominator)
{
    // This rounds up for positive denominators, and the 64-bit numerator keeps width times
    // sampling from overflowing before the division; for example, CeilDiv(17, 8) = (17 + 7) / 8 =
    // 3.
    return static_cast<int32_t>((numerator + denominator - 1) / denominator);
}

int32_t RoundUp(int32_t value, int32_t multiple)
{
    // For example, RoundUp(5, 2) = CeilDiv(5, 2) * 2 = 6.
    return CeilDiv(value, multiple) * multiple;
}

// Stands in for a library coefficient array: row pointers into the caller's blocks. Rows below
// the real ones (up to a whole iMCU) point at the last real row; the library never reads them.
struct TBlockArray {
    // Holds one pointer per block row, padding rows included.
    std::vector<JBLOCKROW> Rows;
    // Reached through here for its AwaitBlockRows hook.
    const TStreamLayout* Layout = nullptr;
    size_t Component = 0;
    // Caps the end row reported to the hook, so padding rows are never awaited.
    int32_t RealRows = 0;
};

// The library passes back the pointer it got from jpeg_write_coefficients, which is really a
// TBlockArray. Writable requests and rows past the padded count fail with the library's own error.
// The reported end row is clamped: startRow 8 and rowCount 8 with 13 real rows reports 13.
JBLOCKARRAY AccessOwnBlocks(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION startRow, JDIMENSION rowCount,
                            boolean writable)
{
    auto* blocks = reinterpret_cast<TBlockArray*>(array);
    if (writable || static_cast<size_t>(startRow) + rowCount > blocks->Rows.size())
        Fail(info, JERR_BAD_VIRTUAL_ACCESS);
    // The hook may block or throw, and it runs before the pointers are returned, so the rows it
    // waited for are complete when read.
    if (blocks->Layout->AwaitBlockRows)
        blocks->Layout->AwaitBlockRows(blocks->Component,
                                       std::min(static_cast<int32_t>(startRow + rowCount), blocks->RealRows));
    return blocks->Rows.data() + startRow;
}

}  // namespace

// Blocks across are ceil(width * h / (8 * max h)): width 100 gives 13 for h 2 of max 2 and
// ceil(100 / 16) = 7 for h 1. The maxima start at 1, so the divisor is never zero.
std::vector<std::pair<int32_t, int32_t>> BlockCounts(const TStreamLayout& layout)
{
    int maxHorizontal = 1, maxVertical = 1;
    for (const auto& component : layout.Components) {
        maxHorizontal = std::max<int>(maxHorizontal, component.Sampling.Horizontal);
        maxVertical = std::max<int>(maxVertical, component.Sampling.Vertical);
    }
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (const auto& component : layout.Components)
        counts.emplace_back(CeilDiv(int64_t{layout.Width} * component.Sampling.Horizontal, 8 * maxHorizontal),
                            CeilDiv(int64_t{layout.Height} * component.Sampling.Vertical, 8 * maxVertical));
    return counts;
}

void WriteStream(const TStreamLayout& layout, const TStreamOptions& options, const TBlocksPreparer& prepareBlocks,
                 TByteSink& sink, TWarningList* warnings, TCodecProgress* progress)
{
    TCompressor compressor(warnings, progress, 1);
    auto* info = compressor.Get();
    InstallMemoryDestination(info, sink);
    info->image_width = static_cast<JDIMENSION>(layout.Width);
    info->image_height = static_cast<JDIMENSION>(layout.Height);
    // A valid input colour space lets jpeg_set_defaults run; no pixel rows are fed, because
    // coefficients are written directly.
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_colorspace(info, layout.ColourSpace);
    // jpeg_set_colorspace sets the component count for the space. A differing layout count
    // overrides it and is range-checked before comp_info entries are written below.
    if (info->num_components != static_cast<int>(layout.Components.size())) {
        info->num_components = static_cast<int>(layout.Components.size());
        if (info->num_components < 1 || info->num_components > MAX_COMPONENTS)
            Fail(compressor.Common(), JERR_COMPONENT_COUNT, info->num_components);
    }
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot) {
        if (!layout.Tables[slot]) {
            info->quant_tbl_ptrs[slot] = nullptr;  // the defaults' tables must not stand in
            continue;
        }
        // jpeg_add_quant_table takes unsigned ints; scale 100 stores the values as given, and
        // force_baseline FALSE does not clamp them to 255.
        unsigned int values[DCTSIZE2];
        std::copy(layout.Tables[slot]->begin(), layout.Tables[slot]->end(), values);
        jpeg_add_quant_table(info, slot, values, 100, FALSE);
    }
    for (size_t c = 0; c < layout.Components.size(); ++c) {
        auto& component = info->comp_info[c];
        component.h_samp_factor = layout.Components[c].Sampling.Horizontal;
        component.v_samp_factor = layout.Components[c].Sampling.Vertical;
        // The library indexes its table array with the number unchecked.
        if (layout.Components[c].TableSlot < 0 || layout.Components[c].TableSlot >= NUM_QUANT_TBLS)
            Fail(compressor.Common(), JERR_NO_QUANT_TABLE, layout.Components[c].TableSlot);
        component.quant_tbl_no = layout.Components[c].TableSlot;
    }
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = options.OptimizeCoding ? TRUE : FALSE;
    info->restart_interval = options.RestartInterval;
    // JFIF describes greyscale and YCbCr only; CMYK and YCCK keep the library's Adobe marker.
    info->write_JFIF_header =
        options.WriteJFIF && (layout.ColourSpace == JCS_GRAYSCALE || layout.ColourSpace == JCS_YCbCr) ? TRUE : FALSE;
    info->density_unit = options.DensityUnit;
    info->X_density = options.XDensity;
    info->Y_density = options.YDensity;
    // This must follow the final colour space and component count, because jpeg_simple_progression
    // builds its scan script from them.
    if (options.Progressive)
        jpeg_simple_progression(info);

    const auto counts = BlockCounts(layout);
    std::vector<TBlockArray> blockArrays(layout.Components.size());
    std::vector<jvirt_barray_ptr> arrays(layout.Components.size());
    for (size_t c = 0; c < arrays.size(); ++c) {
        const auto& component = layout.Components[c];
        // The const is cast away only for the library's pointer type; AccessOwnBlocks refuses
        // writable access. Each JBLOCK is 64 coefficients, matching the layout of Blocks.
        auto* blocks = reinterpret_cast<JBLOCK*>(const_cast<int16_t*>(component.Blocks));
        const int32_t realRows = counts[c].second;
        blockArrays[c].Layout = &layout;
        blockArrays[c].Component = c;
        blockArrays[c].RealRows = realRows;
        // Rows past the real ones repeat the last real row's pointer: 13 real rows with vertical
        // sampling 2 give 14 rows, and row 13 points at row 12.
        blockArrays[c].Rows.resize(static_cast<size_t>(RoundUp(realRows, component.Sampling.Vertical)));
        for (size_t row = 0; row < blockArrays[c].Rows.size(); ++row)
            blockArrays[c].Rows[row] =
                blocks + std::min<size_t>(row, static_cast<size_t>(realRows - 1)) * counts[c].first;
        arrays[c] = reinterpret_cast<jvirt_barray_ptr>(&blockArrays[c]);
    }
    // This is installed before jpeg_write_coefficients, so every later coefficient read goes
    // through AccessOwnBlocks.
    info->mem->access_virt_barray = AccessOwnBlocks;
    jpeg_write_coefficients(info, arrays.data());
    for (const auto& marker : options.Markers)
        jpeg_write_marker(info, marker.Code, marker.Payload.data(), static_cast<unsigned int>(marker.Payload.size()));
    if (prepareBlocks) {
        // The library's passes: each scan once, twice with optimized coding (always on when
        // progressive).
        const int scans = std::max(info->num_scans, 1);
        // For example, a progressive run with 10 scans passes 20.
        prepareBlocks(scans * (info->optimize_coding || options.Progressive ? 2 : 1));
    }
    // The passes that read blocks run here, through AccessOwnBlocks, and the output is flushed to
    // the sink.
    jpeg_finish_compress(info);
}

}  // namespace lumbrisk::codec_detail
