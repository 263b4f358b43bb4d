/*
 * Turns rows of blue-green-red pixels into DCT coefficient blocks with the library's fixed-point
 * colour rule, downsampling biases and accurate integer DCT. TForwardLayout::For checks the
 * settings against the library's limits and derives each component's block grid, the widened row
 * width and the band height of one iMCU row. TDCTCoefficients and TForwardRows size their buffers
 * from that layout. TForwardRows::Run handles one band: colour conversion into planes, edge
 * padding by repetition, downsampling, then the DCT block row by block row, into the kept
 * coefficients or into a scratch row handed to the consumer. The hot loops use the AVX2 versions
 * when the CPU has them.
 */
#include "codec/jpeg_forward_path.h"

#include <algorithm>
#include <cstring>

#include "common/vector_clones.h"
#include "codec/jpeg_forward_avx2.h"
#include "codec/jpeg_library.h"

namespace lumbrisk {
namespace {

using codec_detail::LibraryMessage;

// Fixed-point colour coefficients of the library: FIX(x) = round(x × 2^16).
constexpr int32_t ScaleBits = 16;
constexpr int32_t OneHalf = 1 << (ScaleBits - 1);
constexpr int32_t ChromaOffset = 128 << ScaleBits;
constexpr int32_t FixRY = 19595, FixGY = 38470, FixBY = 7471;
constexpr int32_t FixRCb = 11059, FixGCb = 21709, FixHalf = 32768;
constexpr int32_t FixGCr = 27439, FixBCr = 5329;

inline uint8_t LumaOf(int32_t red, int32_t green, int32_t blue)
{
    // The three multipliers sum to 65536, so a grey pixel v maps back to v: (65536 × v + 32768) >>
    // 16 = v.
    return static_cast<uint8_t>((FixRY * red + FixGY * green + FixBY * blue + OneHalf) >> ScaleBits);
}

void ConvertRowColour(const uint8_t* bgr, int32_t width, uint8_t* luma, uint8_t* blueDifference, uint8_t* redDifference)
{
    int32_t x = 0;
    // AVX2 converts whole groups of eight and returns how many it did; the scalar loop finishes
    // the remaining pixels, or all of them without AVX2.
    if (codec_detail::CPUHasAVX2())
        x = codec_detail::ConvertRowColourAVX2(bgr, width, luma, blueDifference, redDifference);
    for (; x < width; ++x) {
        const int32_t blue = bgr[3 * x], green = bgr[3 * x + 1], red = bgr[3 * x + 2];
        luma[x] = LumaOf(red, green, blue);
        // Chroma rounds with OneHalf − 1 rather than OneHalf, matching the AVX2 chromaRound;
        // ChromaOffset puts a zero difference at 128.
        blueDifference[x] = static_cast<uint8_t>(
            (-FixRCb * red - FixGCb * green + FixHalf * blue + ChromaOffset + OneHalf - 1) >> ScaleBits);
        redDifference[x] = static_cast<uint8_t>(
            (FixHalf * red - FixGCr * green - FixBCr * blue + ChromaOffset + OneHalf - 1) >> ScaleBits);
    }
}

LUMBRISK_CLONES void ConvertRowGrey(const uint8_t* bgr, int32_t width, uint8_t* luma)
{
    for (int32_t x = 0; x < width; ++x)
        luma[x] = LumaOf(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
}

// 2×2 → 1 with the library's alternating bias 1, 2, 1, 2 … (no systematic rounding drift).
LUMBRISK_CLONES void Downsample2x2(const uint8_t* top, const uint8_t* bottom, uint8_t* output, int32_t outputWidth)
{
    for (int32_t x = 0; x < outputWidth; ++x) {
        // Example: inputs 10, 11, 12, 13 sum to 46; at x = 0 the bias 1 gives 47 >> 2 = 11, at x =
        // 1 the bias 2 gives 48 >> 2 = 12.
        const int32_t bias = 1 + (x & 1);
        output[x] = static_cast<uint8_t>((top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1] + bias) >> 2);
    }
}

// 2×1 → 1 with the bias 0, 1, 0, 1 …
void Downsample2x1(const uint8_t* row, uint8_t* output, int32_t outputWidth)
{
    for (int32_t x = 0; x < outputWidth; ++x)
        output[x] = static_cast<uint8_t>((row[2 * x] + row[2 * x + 1] + (x & 1)) >> 1);
}

// Any other integral ratio: the rounded mean of the group.
void DownsampleGeneric(const uint8_t* const* rows, int verticalRatio, int horizontalRatio, uint8_t* output,
                       int32_t outputWidth)
{
    const int32_t count = verticalRatio * horizontalRatio;
    for (int32_t x = 0; x < outputWidth; ++x) {
        int32_t sum = 0;
        for (int v = 0; v < verticalRatio; ++v)
            for (int h = 0; h < horizontalRatio; ++h)
                sum += rows[v][x * horizontalRatio + h];
        // Rounded mean: a 4×1 group 10, 10, 11, 11 gives (42 + 2) / 4 = 11. rows holds one pointer
        // per vertical sample, at most four since ratios are at most 4.
        output[x] = static_cast<uint8_t>((sum + count / 2) / count);
    }
}

// The accurate integer DCT (Loeffler, Ligtenberg, Moschytz), as the library's islow DCT.
constexpr int ConstBits = 13;
constexpr int PassBits = 2;
constexpr int32_t Fix0298631336 = 2446, Fix0390180644 = 3196, Fix0541196100 = 4433, Fix0765366865 = 6270,
                  Fix0899976223 = 7373, Fix1175875602 = 9633, Fix1501321110 = 12299, Fix1847759065 = 15137,
                  Fix1961570560 = 16069, Fix2053119869 = 16819, Fix2562915447 = 20995, Fix3072711026 = 25172;

inline int32_t Descale(int32_t value, int bits)
{
    // Rounds half up: Descale(5, 2) = (5 + 2) >> 2 = 1.
    return (value + (1 << (bits - 1))) >> bits;
}

// One 1-D pass over 8 lanes: element i of lane l is data[i * elementStride + l * laneStride].
template <bool FirstPass>
inline void DCTPass(int32_t* data, int elementStride, int laneStride)
{
    for (int lane = 0; lane < 8; ++lane) {
        int32_t* d = data + lane * laneStride;
        const int32_t d0 = d[0], d1 = d[elementStride], d2 = d[2 * elementStride], d3 = d[3 * elementStride];
        const int32_t d4 = d[4 * elementStride], d5 = d[5 * elementStride], d6 = d[6 * elementStride],
                      d7 = d[7 * elementStride];
        int32_t tmp0 = d0 + d7, tmp7 = d0 - d7, tmp1 = d1 + d6, tmp6 = d1 - d6;
        int32_t tmp2 = d2 + d5, tmp5 = d2 - d5, tmp3 = d3 + d4, tmp4 = d3 - d4;
        const int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
        constexpr int OddBits = FirstPass ? ConstBits - PassBits : ConstBits + PassBits;
        if constexpr (FirstPass) {
            // Even outputs need no multiply, so the first pass scales them up by PassBits instead
            // of rounding.
            d[0] = (tmp10 + tmp11) * (1 << PassBits);
            d[4 * elementStride] = (tmp10 - tmp11) * (1 << PassBits);
        } else {
            d[0] = Descale(tmp10 + tmp11, PassBits);
            d[4 * elementStride] = Descale(tmp10 - tmp11, PassBits);
        }
        int32_t z1 = (tmp12 + tmp13) * Fix0541196100;
        d[2 * elementStride] = Descale(z1 + tmp13 * Fix0765366865, OddBits);
        d[6 * elementStride] = Descale(z1 - tmp12 * Fix1847759065, OddBits);
        z1 = tmp4 + tmp7;
        int32_t z2 = tmp5 + tmp6, z3 = tmp4 + tmp6, z4 = tmp5 + tmp7;
        const int32_t z5 = (z3 + z4) * Fix1175875602;
        tmp4 *= Fix0298631336;
        tmp5 *= Fix2053119869;
        tmp6 *= Fix3072711026;
        tmp7 *= Fix1501321110;
        z1 *= -Fix0899976223;
        z2 *= -Fix2562915447;
        z3 = z3 * -Fix1961570560 + z5;
        z4 = z4 * -Fix0390180644 + z5;
        d[7 * elementStride] = Descale(tmp4 + z1 + z3, OddBits);
        d[5 * elementStride] = Descale(tmp5 + z2 + z4, OddBits);
        d[3 * elementStride] = Descale(tmp6 + z2 + z3, OddBits);
        d[elementStride] = Descale(tmp7 + z1 + z4, OddBits);
    }
}

inline void DCTBlock(const uint8_t* samples, ptrdiff_t stride, int16_t* output)
{
    int32_t data[64];
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            data[row * 8 + column] = static_cast<int32_t>(samples[row * stride + column]) - 128;
    // Row pass with elements one apart and rows eight apart, then the column pass with the strides
    // swapped; both work in place.
    DCTPass<true>(data, 1, 8);   // rows
    DCTPass<false>(data, 8, 1);  // columns
    for (int k = 0; k < 64; ++k)
        output[k] = static_cast<int16_t>(data[k]);
}

void DCTBlockRow(const uint8_t* samples, ptrdiff_t stride, int32_t blocks, int16_t* output)
{
    if (codec_detail::CPUHasAVX2()) {
        codec_detail::ForwardDCTBlocksAVX2(samples, stride, blocks, output);
        return;
    }
    for (int32_t block = 0; block < blocks; ++block)
        DCTBlock(samples + block * 8, stride, output + block * 64);
}

int32_t CeilDiv(int64_t numerator, int64_t denominator)
{
    // Rounds up for positive operands: CeilDiv(100, 16) = 7.
    return static_cast<int32_t>((numerator + denominator - 1) / denominator);
}

}  // namespace

TYCbCr ConvertPixel(uint8_t red, uint8_t green, uint8_t blue)
{
    const uint8_t bgr[3] = {blue, green, red};
    TYCbCr result{};
    // Width 1 is below the AVX2 group of eight, so the scalar formulas convert this pixel.
    ConvertRowColour(bgr, 1, &result.Y, &result.Cb, &result.Cr);
    return result;
}

void ForwardDCTBlock(const uint8_t* samples, ptrdiff_t stride, int16_t* output)
{
    // Always the portable DCT, even on CPUs with AVX2.
    DCTBlock(samples, stride, output);
}

TForwardLayout TForwardLayout::For(const TForwardSettings& settings)
{
    if (settings.Width <= 0 || settings.Height <= 0)
        throw EJPEG(LibraryMessage(JERR_EMPTY_IMAGE));
    if (settings.Width > JPEG_MAX_DIMENSION || settings.Height > JPEG_MAX_DIMENSION)
        throw EJPEG(LibraryMessage(JERR_IMAGE_TOO_BIG, JPEG_MAX_DIMENSION));
    TForwardLayout layout;
    layout.Settings = settings;
    auto& sampling = layout.Settings.Sampling;
    const int count = settings.Greyscale ? 1 : 3;
    // Greyscale ignores the given sampling of component 0 and uses 1×1.
    if (settings.Greyscale)
        sampling[0] = {1, 1};
    int blocksPerMCU = 0;
    for (int c = 0; c < count; ++c) {
        const auto& s = sampling[c];
        if (s.Horizontal < 1 || s.Horizontal > 4 || s.Vertical < 1 || s.Vertical > 4)
            throw EJPEG(LibraryMessage(JERR_BAD_SAMPLING));
        layout.MaxHorizontal = std::max<int>(layout.MaxHorizontal, s.Horizontal);
        layout.MaxVertical = std::max<int>(layout.MaxVertical, s.Vertical);
        blocksPerMCU += s.Horizontal * s.Vertical;
    }
    // The ten-block MCU limit is checked only when there are several components.
    if (count > 1 && blocksPerMCU > 10)
        throw EJPEG(LibraryMessage(JERR_BAD_MCU_SIZE));
    layout.FullWidth = settings.Width;
    for (int c = 0; c < count; ++c) {
        const auto& s = sampling[c];
        if (layout.MaxHorizontal % s.Horizontal != 0 || layout.MaxVertical % s.Vertical != 0)
            throw EJPEG(LibraryMessage(JERR_FRACT_SAMPLE_NOTIMPL));
        TComponentGeometry geometry;
        geometry.Sampling = s;
        // Example, 100×100 with luma 2×2 and chroma 1×1: luma is CeilDiv(200, 16) = 13 blocks wide
        // and high, chroma CeilDiv(100, 16) = 7.
        geometry.WidthInBlocks = CeilDiv(int64_t{settings.Width} * s.Horizontal, 8 * layout.MaxHorizontal);
        geometry.HeightInBlocks = CeilDiv(int64_t{settings.Height} * s.Vertical, 8 * layout.MaxVertical);
        layout.Components.push_back(geometry);
        // Components lie back to back in one buffer of ValueCount values; Offsets holds where each
        // starts.
        layout.Offsets.push_back(layout.ValueCount);
        layout.ValueCount += static_cast<size_t>(geometry.WidthInBlocks) * geometry.HeightInBlocks * 64;
        // Full-resolution rows are widened by repeating their last pixel far enough for the
        // component's last block after downsampling.
        layout.FullWidth =
            std::max(layout.FullWidth, geometry.WidthInBlocks * 8 * (layout.MaxHorizontal / s.Horizontal));
    }
    layout.RowsPerIMCU = 8 * layout.MaxVertical;
    // In the example, 16 rows per iMCU and CeilDiv(100, 16) = 7 bands.
    layout.IMCURows = CeilDiv(settings.Height, layout.RowsPerIMCU);
    return layout;
}

void TDCTCoefficients::Reset(const TForwardLayout& layout)
{
    Layout_ = layout;
    Storage_.Reserve(layout.ValueCount);
}

TForwardRows::TForwardRows(const TForwardLayout& layout) : Layout_(layout)
{
    const int count = layout.ComponentCount();
    // One band of every component: RowsPerIMCU rows of FullWidth bytes per plane.
    Planes_.Reserve(static_cast<size_t>(count) * layout.RowsPerIMCU * layout.FullWidth);
    int32_t widest = 0;
    for (int c = 0; c < count; ++c) {
        const auto& geometry = layout.Components[c];
        // A downsampled band is 8 × vertical sampling rows of the component's block columns; the
        // DCT scratch holds one block row of the widest component.
        Downsampled_[c].Reserve(static_cast<size_t>(8) * geometry.Sampling.Vertical * geometry.WidthInBlocks * 8);
        widest = std::max(widest, geometry.WidthInBlocks);
    }
    DCTRow_.Reserve(static_cast<size_t>(widest) * 64);
}

void TForwardRows::Run(int32_t imcu, const TRowFetcher& rows, TDCTCoefficients* kept, const TBlockRowConsumer& consume)
{
    const int count = Layout_.ComponentCount();
    const auto& sampling = Layout_.Settings.Sampling;
    const int32_t width = Layout_.Settings.Width, height = Layout_.Settings.Height;
    const int32_t fullWidth = Layout_.FullWidth;
    const int rowsPerIMCU = Layout_.RowsPerIMCU;
    const int32_t firstRow = imcu * rowsPerIMCU;
    for (int row = 0; row < rowsPerIMCU; ++row) {
        const int32_t y = firstRow + row;
        if (y < height) {
            const uint8_t* pixels = rows(y);
            if (count == 3)
                ConvertRowColour(pixels, width, PlaneRow(0, row), PlaneRow(1, row), PlaneRow(2, row));
            else
                ConvertRowGrey(pixels, width, PlaneRow(0, row));
            // Pads each plane row from width to FullWidth with its last pixel, so blocks that
            // reach past the right edge see repeated edge samples.
            for (int c = 0; c < count; ++c)
                std::memset(PlaneRow(c, row) + width, PlaneRow(c, row)[width - 1], fullWidth - width);
        } else {
            // Below the picture: the last row repeated.
            for (int c = 0; c < count; ++c)
                std::memcpy(PlaneRow(c, row), PlaneRow(c, height - 1 - firstRow), fullWidth);
        }
    }
    for (int c = 0; c < count; ++c) {
        const auto& geometry = Layout_.Components[c];
        const int horizontalRatio = Layout_.MaxHorizontal / sampling[c].Horizontal;
        const int verticalRatio = Layout_.MaxVertical / sampling[c].Vertical;
        const int componentRows = 8 * sampling[c].Vertical;
        const int32_t columns = geometry.WidthInBlocks * 8;
        // Downsampled rows that exist before the bottom padding of the library.
        const int32_t realRows = CeilDiv(height, Layout_.MaxVertical) * sampling[c].Vertical;
        const uint8_t* samples;
        ptrdiff_t stride;
        // Full-resolution components are transformed straight from the plane, with stride
        // FullWidth.
        if (horizontalRatio == 1 && verticalRatio == 1) {
            samples = PlaneRow(c, 0);
            stride = fullWidth;
        } else {
            uint8_t* buffer = Downsampled_[c].Data();
            for (int row = 0; row < componentRows; ++row) {
                uint8_t* out = buffer + static_cast<size_t>(row) * columns;
                const int32_t globalRow = imcu * componentRows + row;
                if (globalRow >= realRows) {
                    // Copies the last real row, written earlier in this band: in the example band
                    // 6 holds chroma rows 48..55, and rows 50..55 copy buffer row 1.
                    std::memcpy(out, buffer + static_cast<size_t>(realRows - 1 - imcu * componentRows) * columns,
                                columns);
                    continue;
                }
                const int first = row * verticalRatio;
                if (horizontalRatio == 2 && verticalRatio == 2) {
                    Downsample2x2(PlaneRow(c, first), PlaneRow(c, first + 1), out, columns);
                } else if (horizontalRatio == 2 && verticalRatio == 1) {
                    Downsample2x1(PlaneRow(c, first), out, columns);
                } else {
                    const uint8_t* group[4];
                    for (int v = 0; v < verticalRatio; ++v)
                        group[v] = PlaneRow(c, first + v);
                    DownsampleGeneric(group, verticalRatio, horizontalRatio, out, columns);
                }
            }
            samples = buffer;
            stride = columns;
        }
        for (int blockRow = 0; blockRow < sampling[c].Vertical; ++blockRow) {
            const int32_t globalBlockRow = imcu * sampling[c].Vertical + blockRow;
            // The last band can hold fewer block rows: luma 13 blocks high with vertical 2 gets
            // block rows 12 and 13 in band 6, and 13 is skipped.
            if (globalBlockRow >= geometry.HeightInBlocks)
                break;
            // With kept coefficients the DCT writes into their final place; otherwise into
            // DCTRow_, which the next block row overwrites, so the consumer must use the values
            // during its call.
            int16_t* output = kept != nullptr ? kept->MutableBlock(c, globalBlockRow, 0) : DCTRow_.Data();
            DCTBlockRow(samples + blockRow * 8 * stride, stride, geometry.WidthInBlocks, output);
            if (consume)
                consume(c, globalBlockRow, output);
        }
    }
}

}  // namespace lumbrisk
