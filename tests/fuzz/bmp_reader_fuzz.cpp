// Fuzz entry for the Windows bitmap reader: any input either reads or raises EPictureRead.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        lumbrisk::TBmpReader().Read({data, size}, "");
    } catch (const lumbrisk::EPictureRead&) {
    }
    return 0;
}
