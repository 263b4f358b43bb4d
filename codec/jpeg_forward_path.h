// The encoder's forward path: colour conversion, edge expansion, downsampling and the
// accurate integer forward DCT, exactly as the library computes them, so that our files match
// the library's own encoder bit for bit before quantization.
//
// The DCT output goes block row by block row to the quantizer, or is kept unquantized for the
// whole picture in a TDCTCoefficients, so one forward pass can be quantized and entropy-coded
// many times with different tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/uninitialized_array.h"
#include "codec/jpeg_error.h"
#include "codec/jpeg_row_source.h"
#include "codec/jpeg_types.h"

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

// Everything the forward path derives from the settings: component geometry, the iMCU rows
// (8 × max v picture rows each), and where each component starts in a whole-picture buffer of
// blocks (64 values per block, components one after the other, blocks row by row).
struct TForwardLayout {
    TForwardSettings Settings;  // sampling as used: 1×1 for greyscale
    std::vector<TComponentGeometry> Components;
    std::vector<size_t> Offsets;  // first value of each component
    size_t ValueCount = 0;        // values of all real blocks
    int MaxHorizontal = 1;
    int MaxVertical = 1;
    int RowsPerIMCU = 8;
    int32_t IMCURows = 0;
    int32_t FullWidth = 0;  // picture width widened for every component's last block

    int ComponentCount() const { return static_cast<int>(Components.size()); }

    // Fails with the library's texts on sizes or sampling factors the library refuses.
    static TForwardLayout For(const TForwardSettings& settings);
};

// Unquantized DCT output of every real block, per component, blocks row by row, 64 values
// per block in natural order (scaled by 8, as the library's DCT leaves them; they fit 16 bits).
// The storage is kept between runs to avoid fresh page faults, until Release.
class TDCTCoefficients {
public:
    const TForwardLayout& Layout() const { return Layout_; }
    const TForwardSettings& Settings() const { return Layout_.Settings; }
    int ComponentCount() const { return Layout_.ComponentCount(); }
    const TComponentGeometry& Geometry(int component) const { return Layout_.Components[component]; }
    const int16_t* Block(int component, int32_t blockRow, int32_t blockColumn) const
    {
        const auto& geometry = Layout_.Components[component];
        return Storage_.Data() + Layout_.Offsets[component] +
               (static_cast<size_t>(blockRow) * geometry.WidthInBlocks + blockColumn) * 64;
    }
    int16_t* MutableBlock(int component, int32_t blockRow, int32_t blockColumn)
    {
        return const_cast<int16_t*>(Block(component, blockRow, blockColumn));
    }
    bool Empty() const { return Layout_.Components.empty(); }
    size_t StorageBytes() const { return Storage_.Capacity() * sizeof(int16_t); }

    // Lays out the blocks of the layout; their values are undefined until written.
    void Reset(const TForwardLayout& layout);
    // Forgets the blocks and keeps the storage.
    void Clear() { Layout_ = TForwardLayout(); }
    // Forgets the blocks and frees the storage.
    void Release()
    {
        Clear();
        Storage_.Release();
    }

private:
    TForwardLayout Layout_;
    TUninitializedArray<int16_t> Storage_;
};

// Picture row y (0 = top) as 24-bit blue-green-red pixels, valid until the next call.
using TRowFetcher = std::function<const uint8_t*(int32_t y)>;
// Takes one finished block row of DCT output: component, block row, WidthInBlocks blocks.
using TBlockRowConsumer = std::function<void(int component, int32_t blockRow, const int16_t* blocks)>;

// The forward path of one picture, one iMCU row at a time. iMCU rows are independent of each
// other, so several threads can each run a TForwardRows of their own over different iMCU rows
// of one picture, in any order.
class TForwardRows {
public:
    explicit TForwardRows(const TForwardLayout& layout);

    // Colour conversion, edge expansion, downsampling and DCT of iMCU row imcu, reading picture
    // rows 8 × max v × imcu onwards (at most to the last row). Each block row of DCT output is
    // written to `kept` when given (laid out for this layout), else to a scratch row, and then
    // handed to consume (when set).
    void Run(int32_t imcu, const TRowFetcher& rows, TDCTCoefficients* kept, const TBlockRowConsumer& consume);

private:
    uint8_t* PlaneRow(int component, int row)
    {
        return Planes_.Data() + (static_cast<size_t>(component) * Layout_.RowsPerIMCU + row) * Layout_.FullWidth;
    }

    const TForwardLayout& Layout_;
    TUninitializedArray<uint8_t> Planes_;  // full-resolution rows of one iMCU row, per component
    std::array<TUninitializedArray<uint8_t>, 3> Downsampled_;
    TUninitializedArray<int16_t> DCTRow_;  // one block row when the output is not kept
};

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
