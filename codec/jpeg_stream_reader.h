// Opening a stream for the library (internal to codec/): table-id remapping, the memory
// source, kept markers and the header, and the header as our plain record.
#pragma once

#include <span>

#include "codec/jpeg_decoder.h"
#include "codec/jpeg_library.h"
#include "codec/jpeg_table_remap.h"

namespace lumbrisk::codec_detail {

// Reads the header; remap must outlive the decompressor (it may own the bytes read).
void OpenStream(TDecompressor& decompressor, std::span<const uint8_t> bytes, TTableIdRemap& remap);

TJPEGHeader HeaderOf(TDecompressor& decompressor, const TTableIdRemap& remap);

}  // namespace lumbrisk::codec_detail
