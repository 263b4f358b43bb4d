// Installs the in-memory source and destination on library objects (internal to codec/).
#pragma once

#include "codec/jpeg_library.h"
#include "codec/jpeg_memory_io.h"

namespace lumbrisk::codec_detail {

constexpr size_t StreamBlockSize = 4096;

// The span must outlive the decompressor's use of it. The manager lives in the object's
// permanent pool.
void InstallMemorySource(j_decompress_ptr info, std::span<const uint8_t> bytes);
void InstallMemoryDestination(j_compress_ptr info, TByteSink& sink);

}  // namespace lumbrisk::codec_detail
