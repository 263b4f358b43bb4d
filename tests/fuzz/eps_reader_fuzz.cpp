// Fuzz entry for the EPS reader: the binary header and the TIFF preview it points to. Any
// input either reads or raises EPictureRead.
#include <cstddef>
#include <cstdint>

#include "imaging/formats/eps_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    lumbrisk::TEpsReader reader;
    reader.MatchesContent(bytes);
    try {
        reader.Read(bytes, "");
    } catch (const lumbrisk::EPictureRead&) {
    }
    return 0;
}
