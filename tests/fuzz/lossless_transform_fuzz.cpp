// Fuzz target: any bytes as the source of a lossless turn, every turn with optimized coding on
// and off. Only EJPEG may come out, and a stream that was turned must read back with the
// turned size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "codec/jpeg_decoder.h"
#include "engine/lossless_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    const std::span<const uint8_t> bytes(data, size);
    TJPEGHeader header;
    try {
        header = ReadJPEGHeader(bytes);
    } catch (const EJPEG&) {
        return 0;
    }
    // Keep memory bounded: the fuzzer is after faults in the turn, not big allocations.
    if (static_cast<int64_t>(header.Width) * header.Height > 4'000'000)
        return 0;
    for (const TLosslessTransform turn : {TLosslessTransform::None, TLosslessTransform::Rotate90,
                                          TLosslessTransform::Rotate270, TLosslessTransform::Rotate180})
        for (const bool optimize : {false, true}) {
            std::vector<uint8_t> turned;
            try {
                TWarningList warnings;
                turned = TransformJPEGStream(bytes, turn, optimize, &warnings);
            } catch (const EJPEG&) {
                continue;
            }
            const bool quarter = turn == TLosslessTransform::Rotate90 || turn == TLosslessTransform::Rotate270;
            const TJPEGHeader result = ReadJPEGHeader(turned);
            if (result.Width != (quarter ? header.Height : header.Width) ||
                result.Height != (quarter ? header.Width : header.Height))
                std::abort();
        }
    return 0;
}
