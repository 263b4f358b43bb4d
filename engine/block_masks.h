// Block masks of selective compression: one flag per 8 × 8 block of a component, 1 when the
// block belongs to the selected area, in the block order of the encoder (block row by block
// row, left to right).
//
// The full-resolution component (the one with the most blocks) reads its flags straight from
// the selection mask. A component at a coarser grid gets the reduced mask: its block is
// selected only when every full-resolution block that maps onto it is, so a block at its right
// or bottom edge that fewer full-resolution blocks reach is never selected.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/jpeg_forward_path.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

struct TBlockMasks {
    std::vector<uint8_t> Full;     // at the full-resolution component's grid
    std::vector<uint8_t> Reduced;  // at the other components' grid; empty when all use Full
    int FullComponent = 0;         // index of the full-resolution component

    // The mask of each component of the layout the masks were built for, as the encoder
    // takes them; the spans point into this record.
    std::array<std::span<const uint8_t>, 3> ComponentMasks() const;
};

// Builds the masks for the encoder layout from a selection mask (engine/selection_mask.h).
// A full-resolution block is selected when at least Round(threshold × 64 / 100) (halves to
// even) of its 64 mask pixels are selected; `threshold` is a percentage 0..100, so 0 selects
// every block. Throws EJPEG when the mask does not cover the full-resolution grid exactly.
TBlockMasks BuildBlockMasks(const TBitmap& selectionMask, int threshold, const TForwardLayout& layout);

}  // namespace lumbrisk
