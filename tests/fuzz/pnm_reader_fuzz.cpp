// Fuzz entry for the portable map reader: any input either reads, with the size its header
// gives, or raises EPictureRead.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/pnm_reader.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return lumbrisk::FuzzPictureReader(lumbrisk::TPnmReader(), data, size);
}
