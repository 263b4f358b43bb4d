// Fuzz entry for lookup by content: the registry's content tests in their order on the head
// of the input, then the size and a full read by the reader that claimed it. Only EPictureRead
// may come out, and a picture that reads has the size its header gave.
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/formats/reader_registry.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const lumbrisk::TPictureReader* reader = lumbrisk::FindReaderByContent(bytes);
    if (reader == nullptr)
        return 0;
    return lumbrisk::FuzzPictureReader(*reader, data, size);
}
