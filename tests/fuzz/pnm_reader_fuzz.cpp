// Fuzz entry for the portable map reader: any input either reads or raises EPictureRead.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/pnm_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        lumbrisk::TPnmReader().Read({data, size}, "");
    } catch (const lumbrisk::EPictureRead&) {
    }
    return 0;
}
