// A stream's quantized DCT coefficients as plain data, read from a stream and written back
// with a fresh compressor — the ground for lossless transforms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/jpeg_error.h"
#include "codec/jpeg_memory_io.h"
#include "codec/jpeg_types.h"

namespace lumbrisk {

// The library's colour spaces, same numbering.
enum class TColourSpace : uint8_t { Unknown = 0, Greyscale = 1, RGB = 2, YCbCr = 3, CMYK = 4, YCCK = 5 };

struct TCoefficientComponent {
    TComponentSampling Sampling;
    int TableSlot = 0;  // 0..3 (ids 4 and 5 of the stream are remapped)
    int32_t WidthInBlocks = 0;
    int32_t HeightInBlocks = 0;
    std::vector<int16_t> Blocks;  // real blocks row by row, 64 values each in natural order

    int16_t* Block(int32_t blockRow, int32_t blockColumn)
    {
        return Blocks.data() + (static_cast<size_t>(blockRow) * WidthInBlocks + blockColumn) * 64;
    }
    const int16_t* Block(int32_t blockRow, int32_t blockColumn) const
    {
        return Blocks.data() + (static_cast<size_t>(blockRow) * WidthInBlocks + blockColumn) * 64;
    }
};

struct TCoefficientImage {
    int32_t Width = 0;
    int32_t Height = 0;
    TColourSpace ColourSpace = TColourSpace::YCbCr;
    std::vector<TCoefficientComponent> Components;
    std::array<std::optional<std::array<uint16_t, 64>>, 4> Tables;  // natural order
};

TCoefficientImage ReadCoefficients(std::span<const uint8_t> bytes, TWarningList* warnings = nullptr);

// Writes the coefficients as a new stream. The block counts must be those the library derives
// from the size and sampling factors (EJPEG otherwise).
void WriteCoefficients(const TCoefficientImage& image, const TStreamOptions& options, TByteSink& sink,
                       TWarningList* warnings = nullptr, TCodecProgress* progress = nullptr);

}  // namespace lumbrisk
