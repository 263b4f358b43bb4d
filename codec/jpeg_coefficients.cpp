/*
 * Moves quantized DCT coefficients between a JPEG stream and a TCoefficientImage. ReadCoefficients
 * opens the stream through the shared reader with a table-id remap and lets the library read the
 * coefficient arrays. It then copies each defined quantization table and each component's blocks,
 * row by row, into flat vectors before finishing decompression. WriteCoefficients builds a stream
 * layout that points into the image's blocks and checks each component's block counts against
 * those the library derives. Only then does it pass the layout to the shared stream writer.
 */
#include "codec/jpeg_coefficients.h"

#include <cstring>

#include "codec/jpeg_stream_reader.h"
#include "codec/jpeg_stream_writer.h"

namespace lumbrisk {

using namespace codec_detail;

TCoefficientImage ReadCoefficients(std::span<const uint8_t> bytes, TWarningList* warnings)
{
    TDecompressor decompressor(warnings, nullptr);
    TTableIdRemap remap;
    // The remap is what lets TableSlot stay within 0..3 when the stream uses table ids 4 or 5.
    OpenStream(decompressor, bytes, remap);
    auto* info = decompressor.Get();
    // Returns one virtual block array per component, held by the library's memory manager until
    // decompression finishes.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(info);
    TCoefficientImage image;
    image.Width = static_cast<int32_t>(info->image_width);
    image.Height = static_cast<int32_t>(info->image_height);
    image.ColourSpace = static_cast<TColourSpace>(info->jpeg_color_space);
    // Slots the stream never defined stay empty optionals in Tables.
    for (int slot = 0; slot < NUM_QUANT_TBLS; ++slot) {
        if (info->quant_tbl_ptrs[slot] == nullptr)
            continue;
        std::array<uint16_t, 64> values{};
        // The library keeps quantval in natural order, the order Tables documents.
        std::copy(std::begin(info->quant_tbl_ptrs[slot]->quantval), std::end(info->quant_tbl_ptrs[slot]->quantval),
                  values.begin());
        image.Tables[slot] = values;
    }
    for (int c = 0; c < info->num_components; ++c) {
        const auto& source = info->comp_info[c];
        // The library checks the table of components in a scan only; a component in none keeps
        // whatever number its frame gave it, and the writer would look that number up.
        if (source.quant_tbl_no < 0 || source.quant_tbl_no >= NUM_QUANT_TBLS ||
            info->quant_tbl_ptrs[source.quant_tbl_no] == nullptr)
            Fail(decompressor.Common(), JERR_NO_QUANT_TABLE, source.quant_tbl_no);
        TCoefficientComponent component;
        component.Sampling = {static_cast<uint8_t>(source.h_samp_factor), static_cast<uint8_t>(source.v_samp_factor)};
        component.TableSlot = source.quant_tbl_no;
        component.WidthInBlocks = static_cast<int32_t>(source.width_in_blocks);
        component.HeightInBlocks = static_cast<int32_t>(source.height_in_blocks);
        // Sized for every block of the component at 64 values each, so each block row below has
        // room for its copy.
        component.Blocks.resize(static_cast<size_t>(component.WidthInBlocks) * component.HeightInBlocks * 64);
        for (int32_t blockRow = 0; blockRow < component.HeightInBlocks; ++blockRow) {
            // Fetches a single block row read-only; rows[0] is its array of WidthInBlocks blocks
            // of 64 coefficients each, copied in one memcpy.
            JBLOCKARRAY rows = (*info->mem->access_virt_barray)(decompressor.Common(), arrays[c],
                                                                static_cast<JDIMENSION>(blockRow), 1, FALSE);
            std::memcpy(component.Block(blockRow, 0), rows[0],
                        static_cast<size_t>(component.WidthInBlocks) * sizeof(JBLOCK));
        }
        image.Components.push_back(std::move(component));
    }
    // Finishing releases the library's block arrays, so it comes only after every row is copied.
    jpeg_finish_decompress(info);
    return image;
}

void WriteCoefficients(const TCoefficientImage& image, const TStreamOptions& options, TByteSink& sink,
                       TWarningList* warnings, TCodecProgress* progress)
{
    TStreamLayout layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.ColourSpace = static_cast<J_COLOR_SPACE>(image.ColourSpace);
    for (const auto& component : image.Components)
        layout.Components.push_back({component.Sampling, component.TableSlot, component.Blocks.data()});
    layout.Tables = image.Tables;
    // BlockCounts gives, per component, the (width, height) in blocks that the library derives
    // from the picture size and sampling factors.
    const auto counts = BlockCounts(layout);
    for (size_t c = 0; c < counts.size(); ++c) {
        const auto& component = image.Components[c];
        // The check runs before WriteStream, so a mismatch throws before the sink receives
        // anything from this call.
        if (counts[c].first != component.WidthInBlocks || counts[c].second != component.HeightInBlocks ||
            component.Blocks.size() != static_cast<size_t>(component.WidthInBlocks) * component.HeightInBlocks * 64)
            throw EJPEG("Coefficient arrays do not match the picture size");
    }
    // No start callback is needed here.
    WriteStream(layout, options, {}, sink, warnings, progress);
}

}  // namespace lumbrisk
