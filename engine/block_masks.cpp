/*
 * Turns a selection mask into per-block flags for selective compression. BuildBlockMasks treats
 * the component with the larger block grid as the full-resolution one and counts selected pixels
 * in each of its 8 × 8 blocks. When the sampling leaves a coarser grid, it derives the reduced
 * mask by counting selected full-resolution blocks per coarse block. ComponentMasks then gives
 * each component the mask that matches its grid.
 */
#include "engine/block_masks.h"

#include <bit>

#include "common/rounding.h"
#include "codec/jpeg_error.h"

namespace lumbrisk {

std::array<std::span<const uint8_t>, 3> TBlockMasks::ComponentMasks() const
{
    // Greyscale or 1 × 1 sampling leaves Reduced empty, so every component shares the
    // full-resolution grid.
    if (Reduced.empty())
        return {Full, Full, Full};
    const std::span<const uint8_t> full(Full);
    const std::span<const uint8_t> reduced(Reduced);
    // The third component always follows the second.
    return FullComponent == 0 ? std::array{full, reduced, reduced} : std::array{reduced, full, full};
}

TBlockMasks BuildBlockMasks(const TBitmap& selectionMask, int threshold, const TForwardLayout& layout)
{
    TBlockMasks masks;
    // Pixels a block needs: threshold 10 gives 64 × 0.1 = 6.4, so 6. Threshold 0 gives 0, which
    // every block meets.
    const int64_t blockThreshold = RoundHalfEven(threshold * 64 * 0.01L);
    const bool greyscale = layout.ComponentCount() == 1;
    if (!greyscale) {
        const TComponentGeometry& luma = layout.Components[0];
        const TComponentGeometry& chroma = layout.Components[1];
        // Width plus height in blocks decides which grid is finer; with 2 × 2 luma sampling luma
        // has more blocks and FullComponent stays 0.
        if (luma.WidthInBlocks + luma.HeightInBlocks < chroma.WidthInBlocks + chroma.HeightInBlocks)
            masks.FullComponent = 1;
    }
    const TComponentGeometry& full = layout.Components[masks.FullComponent];
    // Each mask byte holds the 8 pixels of one block column in a row, so mask rows may be wider
    // than the block grid but not narrower, and must give exactly one block row per 8 lines.
    if (selectionMask.Height() / 8 != full.HeightInBlocks || selectionMask.Width() / 8 < full.WidthInBlocks)
        throw EJPEG("Selection mask size does not match the picture");

    masks.Full.resize(static_cast<size_t>(full.WidthInBlocks) * full.HeightInBlocks);
    for (int32_t blockRow = 0; blockRow < full.HeightInBlocks; ++blockRow) {
        for (int32_t blockColumn = 0; blockColumn < full.WidthInBlocks; ++blockColumn) {
            int selected = 0;
            for (int32_t y = 8 * blockRow; y < 8 * blockRow + 8; ++y)
                selected += std::popcount(static_cast<uint8_t>(~selectionMask.ScanLine(y)[blockColumn]));
            masks.Full[static_cast<size_t>(blockRow) * full.WidthInBlocks + blockColumn] = selected >= blockThreshold;
        }
    }
    if (greyscale || (layout.MaxHorizontal == 1 && layout.MaxVertical == 1))
        return masks;

    // Each full-resolution block adds its flag to the coarser block it falls in; a coarser
    // block is selected when all MaxHorizontal × MaxVertical of its blocks are.
    const TComponentGeometry& other = layout.Components[1 - masks.FullComponent];
    std::vector<int> counters(static_cast<size_t>(other.WidthInBlocks) * other.HeightInBlocks);
    for (int32_t blockRow = 0; blockRow < full.HeightInBlocks; ++blockRow) {
        const int32_t otherRow = blockRow / layout.MaxVertical;
        for (int32_t blockColumn = 0; blockColumn < full.WidthInBlocks; ++blockColumn) {
            const int32_t otherColumn = blockColumn / layout.MaxHorizontal;
            // Example with 2 × 2 sampling, 3 full block columns and 2 coarse ones: coarse column 1
            // receives only full column 2 of two rows, at most 2 of the 4 needed, so it is never
            // selected.
            if (otherRow < other.HeightInBlocks && otherColumn < other.WidthInBlocks)
                counters[static_cast<size_t>(otherRow) * other.WidthInBlocks + otherColumn] +=
                    masks.Full[static_cast<size_t>(blockRow) * full.WidthInBlocks + blockColumn];
        }
    }
    const int needed = layout.MaxHorizontal * layout.MaxVertical;
    masks.Reduced.resize(counters.size());
    for (size_t i = 0; i < counters.size(); ++i)
        masks.Reduced[i] = counters[i] >= needed;
    return masks;
}

}  // namespace lumbrisk
