// Fuzz target: any bytes as a raw exchange file; a damaged file may only end in EPictureRead,
// and a decoded one has the size its header states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "imaging/formats/picture_reader.h"
#include "imaging/raw_exchange_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    try {
        const TBitmap bitmap = DecodeRawExchange(std::span<const uint8_t>(data, size));
        int32_t width = 0, height = 0;
        std::memcpy(&width, data, 4);
        std::memcpy(&height, data + 4, 4);
        if (bitmap.Width() != width || bitmap.Height() != height)
            std::abort();
    } catch (const EPictureRead&) {
    }
    return 0;
}
