/*
 * Each pixel's table luma selects one row of the table, and that row maps all three of the pixel's
 * channels.
 */
#include "imaging/luma_channel_table.h"

#include "imaging/pixel_tables.h"

namespace lumbrisk {

void ApplyLumaChannelTable(const TBitmapView& source, const TBitmapView& destination, const TLumaChannelTable& table)
{
    const TLumaTables& luma = LumaTables();
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        // All three bytes are read before any is written, so the source and destination may share
        // memory.
        for (int32_t x = 0; x < source.Width; ++x, in += 3, out += 3) {
            const uint8_t blue = in[0], green = in[1], red = in[2];
            const auto& levels = table[luma.Luma(red, green, blue)];
            out[0] = levels[blue];
            out[1] = levels[green];
            out[2] = levels[red];
        }
    }
}

}  // namespace lumbrisk
