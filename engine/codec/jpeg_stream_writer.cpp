/*
 * Writes a complete JPEG stream from quantized coefficient blocks rather than pixels, through the
 * library's coefficient-writing path. BlockCounts gives each component's real block grid from the
 * picture size and sampling. WriteStream sets up a compressor: defaults, colour space, component
 * count, quantization tables, sampling, coding flags and density. It then requests and realizes
 * one virtual block array per component and starts the stream, writing the extra markers. It has
 * fillRow fill each real block row and touches the padding rows. Finally jpeg_finish_compress runs
 * the library's entropy passes.
 */
#include "engine/codec/jpeg_stream_writer.h"

#include <algorithm>

#include "engine/codec/jpeg_memory_io_detail.h"

namespace lumbrisk::codec_detail {
namespace {

int32_t CeilDiv(int64_t numerator, int64_t denominator)
{
    // Rounds up, e.g. CeilDiv(17, 8) = 3; the 64-bit operands keep width × sampling from
    // overflowing.
    return static_cast<int32_t>((numerator + denominator - 1) / denominator);
}

int32_t RoundUp(int32_t value, int32_t multiple)
{
    // Example: RoundUp(13, 2) = 14.
    return CeilDiv(value, multiple) * multiple;
}

}  // namespace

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

void WriteStream(const TStreamLayout& layout, const TStreamOptions& options, const TBlockRowFiller& fillRow,
                 TByteSink& sink, TWarningList* warnings, TCodecProgress* progress)
{
    TCompressor compressor(warnings, progress, 1);
    auto* info = compressor.Get();
    InstallMemoryDestination(info, sink);
    info->image_width = static_cast<JDIMENSION>(layout.Width);
    info->image_height = static_cast<JDIMENSION>(layout.Height);
    // No pixels are fed, but jpeg_set_defaults needs an input colour space; jpeg_set_colorspace
    // then picks the real one.
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_colorspace(info, layout.ColourSpace);
    // The colour space's default component count is overridden by the layout's; a count outside
    // 1..MAX_COMPONENTS fails with the library's component-count error.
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
        unsigned int values[DCTSIZE2];
        std::copy(layout.Tables[slot]->begin(), layout.Tables[slot]->end(), values);
        // Scale 100 keeps the values as given, and FALSE allows entries above 255.
        jpeg_add_quant_table(info, slot, values, 100, FALSE);
    }
    for (size_t c = 0; c < layout.Components.size(); ++c) {
        auto& component = info->comp_info[c];
        component.h_samp_factor = layout.Components[c].Sampling.Horizontal;
        component.v_samp_factor = layout.Components[c].Sampling.Vertical;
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
    // Replaces the single scan with the library's simple progressive script.
    if (options.Progressive)
        jpeg_simple_progression(info);

    const auto counts = BlockCounts(layout);
    std::vector<jvirt_barray_ptr> arrays(layout.Components.size());
    for (size_t c = 0; c < arrays.size(); ++c) {
        const auto& sampling = layout.Components[c].Sampling;
        // Array sizes are rounded up to whole sampling multiples so the library can read complete
        // iMCUs, e.g. 13 luma columns with h = 2 become 14. The access height is the vertical
        // factor.
        arrays[c] = (*info->mem->request_virt_barray)(
            compressor.Common(), JPOOL_IMAGE, FALSE, static_cast<JDIMENSION>(RoundUp(counts[c].first, sampling.Horizontal)),
            static_cast<JDIMENSION>(RoundUp(counts[c].second, sampling.Vertical)), sampling.Vertical);
    }
    (*info->mem->realize_virt_arrays)(compressor.Common());
    // Markers are written after this call, which starts the stream, and before any coefficient
    // data.
    jpeg_write_coefficients(info, arrays.data());
    for (const auto& marker : options.Markers)
        jpeg_write_marker(info, marker.Code, marker.Payload.data(), static_cast<unsigned int>(marker.Payload.size()));

    // The library's passes follow: each scan once, twice with optimized coding.
    const int scans = std::max(info->num_scans, 1);
    // Example: a progressive script of 10 scans counts 20 library passes, and with the
    // quantization pass 21 in all.
    const int libraryPasses = scans * (info->optimize_coding || options.Progressive ? 2 : 1);
    int32_t totalRows = 0, doneRows = 0;
    for (const auto& count : counts)
        totalRows += count.second;
    for (size_t c = 0; c < arrays.size(); ++c) {
        for (int32_t blockRow = 0; blockRow < counts[c].second; ++blockRow) {
            // Reports pass 0 every 8 block rows, against the same total the quantize pass uses.
            if (progress != nullptr && blockRow % 8 == 0)
                progress->OnProgress(0, libraryPasses + 1, doneRows, totalRows);
            JBLOCKARRAY rows = (*info->mem->access_virt_barray)(compressor.Common(), arrays[c],
                                                                 static_cast<JDIMENSION>(blockRow), 1, TRUE);
            fillRow(static_cast<int>(c), blockRow, rows[0]);
            ++doneRows;
        }
        // Rows below the real blocks are the library's padding, made by itself, but the array
        // must count them as written before it hands them out.
        const int32_t paddedRows = RoundUp(counts[c].second, layout.Components[c].Sampling.Vertical);
        for (int32_t blockRow = counts[c].second; blockRow < paddedRows; ++blockRow)
            (*info->mem->access_virt_barray)(compressor.Common(), arrays[c], static_cast<JDIMENSION>(blockRow), 1, TRUE);
    }
    // Runs the library's entropy passes over the filled arrays and ends the stream.
    jpeg_finish_compress(info);
}

}  // namespace lumbrisk::codec_detail
