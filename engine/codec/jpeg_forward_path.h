// The encoder's forward path: colour conversion, edge expansion, downsampling and the
// accurate integer forward DCT, exactly as the library computes them, so that our files match
// the library's own encoder bit for bit before quantization.
//
// The DCT output of every real block of every component is kept unquantized (scaled by 8, as
// the library's DCT leaves it) in a TDCTCoefficients, so one forward pass can be quantized and
// entropy-coded many times with different tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/codec/jpeg_error.h"
#include "engine/codec/jpeg_row_source.h"
#include "engine/codec/jpeg_types.h"

namespace lumbrisk {

// Geometry of the picture to encode. Colour output has three components (Y, Cb, Cr) with the
// given sampling factors; greyscale output has one (Y) with 1×1 sampling.
struct TForwardSettings {
    int32_t Width = 0;
    int32_t Height = 0;
    bool Greyscale = false;
    std::array<TComponentSampling, 3> Sampling{{{2, 2}, {1, 1}, {1, 1}}};
};

struct TComponentGeometry {
    TComponentSampling Sampling;
    int32_t WidthInBlocks = 0;   // ceil(width × h / (8 × max h))
    int32_t HeightInBlocks = 0;  // ceil(height × v / (8 × max v))
};

// Unquantized DCT output of every real block, per component, blocks row by row, 64 values
// per block in natural order. The storage is kept between runs to avoid fresh page faults.
class TDCTCoefficients {
public:
    const TForwardSettings& Settings() const { return Settings_; }
    int ComponentCount() const { return static_cast<int>(Components_.size()); }
    const TComponentGeometry& Geometry(int component) const { return Components_[component]; }
    const int16_t* Block(int component, int32_t blockRow, int32_t blockColumn) const
    {
        const auto& geometry = Components_[component];
        return Storage_.data() + Offsets_[component] +
               (static_cast<size_t>(blockRow) * geometry.WidthInBlocks + blockColumn) * 64;
    }
    int16_t* MutableBlock(int component, int32_t blockRow, int32_t blockColumn)
    {
        return const_cast<int16_t*>(Block(component, blockRow, blockColumn));
    }
    bool Empty() const { return Components_.empty(); }
    size_t StorageBytes() const { return Storage_.capacity() * sizeof(int16_t); }

    // Lays out the components for the settings; fails with the library's texts on sizes or
    // sampling factors the library refuses.
    void Reset(const TForwardSettings& settings);
    void Clear() { Components_.clear(); }

private:
    TForwardSettings Settings_;
    std::vector<TComponentGeometry> Components_;
    std::vector<size_t> Offsets_;
    std::vector<int16_t> Storage_;
};

// Runs the forward path over all rows of the source. Progress: pass 0 of 1, counted per iMCU
// row. May throw EJPEG (bad geometry) or ECancelled (from the progress).
void RunForwardPath(const TForwardSettings& settings, TRowSource& rows, TCodecProgress* progress,
                    TDCTCoefficients& output);

// Numeric rules of the forward path, exposed for tests.
struct TYCbCr {
    uint8_t Y, Cb, Cr;
};
// The library's 16-bit fixed-point RGB → YCbCr conversion.
TYCbCr ConvertPixel(uint8_t red, uint8_t green, uint8_t blue);
// The library's accurate integer forward DCT (13 constant bits, 2 pass bits) of 8×8 samples
// (minus 128), output scaled by 8, natural order.
void ForwardDCTBlock(const uint8_t* samples, ptrdiff_t stride, int16_t* output);

}  // namespace lumbrisk
