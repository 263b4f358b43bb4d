/*
 * Opens a JPEG byte stream in a decompressor and turns the parsed header into a TJPEGHeader.
 * OpenStream must run first: it lets RemapTableIds rewrite the stream, feeds the library either
 * the rewritten copy or the original bytes, keeps COM and APPn markers, reads the header and
 * checks the frame size. HeaderOf then copies only what the library parsed, mapping each stored
 * table slot to a library table through the remap.
 */
#include "codec/jpeg_stream_reader.h"

#include <algorithm>

#include "codec/jpeg_memory_io_detail.h"

namespace lumbrisk::codec_detail {

void OpenStream(TDecompressor& decompressor, std::span<const uint8_t> bytes, TTableIdRemap& remap)
{
    remap = RemapTableIds(bytes);
    auto* info = decompressor.Get();
    // The rewritten bytes belong to the caller's remap, so the source can read them for as long as
    // that remap lives.
    InstallMemorySource(info, remap.Bytes.empty() ? bytes : std::span<const uint8_t>(remap.Bytes));
    // 0xFFFF is at least any segment's length, so saved markers are not cut.
    jpeg_save_markers(info, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n)
        jpeg_save_markers(info, JPEG_APP0 + n, 0xFFFF);
    jpeg_read_header(info, TRUE);
    CheckFrameSize(info->image_width, info->image_height);
}

TJPEGHeader HeaderOf(TDecompressor& decompressor, const TTableIdRemap& remap)
{
    auto* info = decompressor.Get();
    TJPEGHeader header;
    header.Width = static_cast<int32_t>(info->image_width);
    header.Height = static_cast<int32_t>(info->image_height);
    header.ComponentCount = info->num_components;
    header.Greyscale = info->jpeg_color_space == JCS_GRAYSCALE;
    header.Progressive = jpeg_has_multiple_scans(info) != FALSE;
    for (int c = 0; c < info->num_components; ++c)
        header.Sampling.push_back({static_cast<uint8_t>(info->comp_info[c].h_samp_factor),
                                   static_cast<uint8_t>(info->comp_info[c].v_samp_factor)});
    header.RestartInterval = info->restart_interval;
    header.HasJFIF = info->saw_JFIF_marker != FALSE;
    header.DensityUnit = info->density_unit;
    header.XDensity = info->X_density;
    header.YDensity = info->Y_density;
    header.HasAdobe = info->saw_Adobe_marker != FALSE;
    header.AdobeTransform = info->Adobe_transform;
    // Copies each marker's bytes, so the header outlives the decompressor.
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr; marker = marker->next)
        header.Markers.push_back(
            {marker->marker, std::vector<uint8_t>(marker->data, marker->data + marker->data_length)});
    // Ids the walk did not see (it stops at damaged segments) keep their own library slot.
    std::array<int, 6> libraryIdOf = remap.LibraryIdOf;
    // Example: {-1, 0, -1, -1, -1, -1} leaves slot 0 unmapped because slot 1 already uses id 0,
    // and maps slots 2 and 3 to themselves. Slots 4 and 5 get no id of their own.
    for (int slot = 0; slot < 4; ++slot)
        if (libraryIdOf[slot] < 0 && std::find(libraryIdOf.begin(), libraryIdOf.end(), slot) == libraryIdOf.end())
            libraryIdOf[slot] = slot;
    for (int slot = 0; slot < 6; ++slot) {
        const int libraryId = libraryIdOf[slot];
        // Skips slots that have no id or whose table the stream never defined.
        if (libraryId < 0 || info->quant_tbl_ptrs[libraryId] == nullptr)
            continue;
        TStoredQuantTable table;
        table.Slot = slot;
        for (int k = 0; k < 64; ++k)
            table.Values[k] = info->quant_tbl_ptrs[libraryId]->quantval[k];
        header.QuantTables.push_back(table);
    }
    return header;
}

}  // namespace lumbrisk::codec_detail
