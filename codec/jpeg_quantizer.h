// Our quantizer: single-precision reciprocals instead of the library's integer division.
//
// Each table slot gets 64 divisors d = 1 / (8 × q) (the 8 undoes the DCT's scaling); a
// coefficient is float(c × d) rounded to the nearest integer, halves to even (the SSE rounding
// mode, checked to be round-to-nearest at the start of each run). Selective quantization looks
// at the block's mask byte: the block's divisors are those of slot t + 4 when it is non-zero,
// t + 2 when zero; a coefficient that survives them is quantized again with slot t.
#pragma once

#include <array>
#include <cstdint>

#include "codec/jpeg_types.h"

namespace lumbrisk {

using TDivisorTable = std::array<float, 64>;

// Divisors of one table (entries 0 are taken as 1); zeroed gives all 0, which turns every
// coefficient into 0 (a chroma table whose DC entry is 255).
TDivisorTable MakeDivisors(const TQuantTable& table, bool zeroed);

// Quantizes count blocks of 64 DCT values into output (natural order, 64 values per block).
void QuantizeBlocks(const int16_t* dct, int32_t count, const TDivisorTable& divisors, int16_t* output);

// The same with a mask byte per block choosing between selected and base divisors.
void QuantizeBlocksSelective(const int16_t* dct, int32_t count, const uint8_t* masks, const TDivisorTable& fileDivisors,
                             const TDivisorTable& baseDivisors, const TDivisorTable& selectedDivisors, int16_t* output);

}  // namespace lumbrisk
