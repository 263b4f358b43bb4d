// Fuzz target: any bytes through the JPEG header reader, the decoder (24-bit, palette,
// progressive display, scaled) and the coefficient reader. Only EJPEG may come out.
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/jpeg_coefficients.h"
#include "codec/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    const std::span<const uint8_t> bytes(data, size);
    try {
        const TJPEGHeader header = ReadJPEGHeader(bytes);
        // Keep memory bounded: the fuzzer is after parser faults, not big allocations.
        if (static_cast<int64_t>(header.Width) * header.Height > 4'000'000)
            return 0;
        TDecodeOptions options;
        options.Palette = size % 2 == 1;
        options.ProgressiveDisplay = size % 3 == 0;
        options.ScaleDenominator = 1 << (size % 4);
        options.IDCTMethod = size % 5 == 0 ? TDCTMethod::IntegerFast : TDCTMethod::IntegerAccurate;
        TWarningList warnings;
        TBitmap picture;
        DecodeJPEG(bytes, options, picture, &warnings);
        ReadCoefficients(bytes, &warnings);
    } catch (const EJPEG&) {
    }
    return 0;
}
