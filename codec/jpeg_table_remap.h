// Quantization table ids 4 and 5 in a stream's DQT and SOF markers.
//
// Our encoder's slots 4 and 5 can reach files written by older versions of the program, but
// the library accepts only ids 0..3 ("Bogus DQT index 4"). Before the library reads such a
// stream we rewrite ids 4 and 5 to ids 0..3 that the stream does not define; pixels and
// coefficients come out unchanged. The original ids are remembered so the tables can be listed
// in their original slot order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lumbrisk {

struct TTableIdRemap {
    std::vector<uint8_t> Bytes;  // the rewritten stream; empty when nothing needed rewriting
    // Library id (0..3) of each original table id 0..5; -1 where the id is not defined.
    std::array<int, 6> LibraryIdOf{-1, -1, -1, -1, -1, -1};
};

// Walks the marker segments (skipping entropy-coded data); never reads past the span. A stream
// that defines more table ids than the library has slots is left as it is.
TTableIdRemap RemapTableIds(std::span<const uint8_t> bytes);

}  // namespace lumbrisk
