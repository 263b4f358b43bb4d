/*
 * Quantizes unscaled DCT blocks by multiplying each value by a float reciprocal and rounding with
 * the SSE conversion. An AVX2 path handles sixteen values per step when the CPU has it. The
 * selective variant quantizes every coefficient twice, once with the block's own table and once
 * with the file's table, and keeps the file's value only where the block's value is non-zero. Both
 * plain paths use the same multiply and rounding, so their output is the same.
 */
#include "codec/jpeg_quantizer.h"

#include <immintrin.h>

#include "codec/jpeg_forward_avx2.h"

namespace lumbrisk {
namespace {

// cvtps2dq rounds by the current mode: to nearest, halves to even.
inline __m128i QuantizeFour(const int16_t* dct, const float* divisors)
{
    const __m128i raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dct));
    // Pairing each value with itself and shifting right by 16 sign-extends it: -3 (0xFFFD) becomes
    // 0xFFFDFFFD, then -3.
    const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(raw, raw), 16);
    // Example: c 24 and q 2 give d 1/16, so 24 × 0.0625 = 1.5, which rounds to 2; c 8 gives 0.5,
    // which rounds to 0.
    return _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_loadu_ps(divisors)));
}

inline void QuantizeOne(const int16_t* dct, const float* divisors, int16_t* output)
{
    for (int k = 0; k < 64; k += 8) {
        const __m128i low = QuantizeFour(dct + k, divisors + k);
        const __m128i high = QuantizeFour(dct + k + 4, divisors + k + 4);
        // The pack saturates to the int16 range.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + k), _mm_packs_epi32(low, high));
    }
}

// Sixteen values at a time; the same rounding instruction family, so the same results.
__attribute__((target("avx2"))) void QuantizeBlocksAVX2(const int16_t* dct, int32_t count, const float* divisors,
                                                        int16_t* output)
{
    for (int32_t block = 0; block < count; ++block) {
        const int16_t* values = dct + block * 64;
        int16_t* out = output + block * 64;
        for (int k = 0; k < 64; k += 16) {
            const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + k));
            const __m256i low = _mm256_cvtps_epi32(_mm256_mul_ps(
                _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(raw))), _mm256_loadu_ps(divisors + k)));
            const __m256i high = _mm256_cvtps_epi32(
                _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(raw, 1))),
                              _mm256_loadu_ps(divisors + k + 8)));
            // The pack works per 128-bit lane and leaves the 64-bit groups as low 0–3, high 0–3,
            // low 4–7, high 4–7. The permute takes groups 0, 2, 1, 3 to restore natural order.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                                _mm256_permute4x64_epi64(_mm256_packs_epi32(low, high), 0xD8));
        }
    }
}

}  // namespace

TDivisorTable MakeDivisors(const TQuantTable& table, bool zeroed)
{
    TDivisorTable divisors{};
    // All-zero divisors make every product 0.
    if (zeroed)
        return divisors;
    for (int k = 0; k < 64; ++k)
        divisors[k] = 1.0f / (8.0f * static_cast<float>(table[k] == 0 ? 1 : table[k]));
    return divisors;
}

void QuantizeBlocks(const int16_t* dct, int32_t count, const TDivisorTable& divisors, int16_t* output)
{
    // Checked on every call. Both branches round with the same instruction family.
    if (codec_detail::CPUHasAVX2()) {
        QuantizeBlocksAVX2(dct, count, divisors.data(), output);
        return;
    }
    for (int32_t block = 0; block < count; ++block)
        QuantizeOne(dct + block * 64, divisors.data(), output + block * 64);
}

void QuantizeBlocksSelective(const int16_t* dct, int32_t count, const uint8_t* masks, const TDivisorTable& fileDivisors,
                             const TDivisorTable& baseDivisors, const TDivisorTable& selectedDivisors, int16_t* output)
{
    for (int32_t block = 0; block < count; ++block) {
        const int16_t* values = dct + block * 64;
        int16_t* out = output + block * 64;
        // A non-zero mask byte picks the selected divisors.
        const float* blockDivisors = masks[block] != 0 ? selectedDivisors.data() : baseDivisors.data();
        for (int k = 0; k < 64; k += 8) {
            const __m128i blockLow = QuantizeFour(values + k, blockDivisors + k);
            const __m128i blockHigh = QuantizeFour(values + k + 4, blockDivisors + k + 4);
            const __m128i fileLow = QuantizeFour(values + k, fileDivisors.data() + k);
            const __m128i fileHigh = QuantizeFour(values + k + 4, fileDivisors.data() + k + 4);
            // Compares give -1 or 0 per 32-bit value, and the pack keeps -1 as all ones in 16
            // bits. Example: c 20 with a block q of 8 gives 0, so the output is 0. With a block q
            // of 2 it gives 1, so the file's q of 1 gives 2.5, which rounds to 2.
            const __m128i keep = _mm_packs_epi32(_mm_cmpeq_epi32(blockLow, _mm_setzero_si128()),
                                                 _mm_cmpeq_epi32(blockHigh, _mm_setzero_si128()));
            const __m128i file = _mm_packs_epi32(fileLow, fileHigh);
            // Zero where the block's own table gives zero, else the file table's value.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_andnot_si128(keep, file));
        }
    }
}

}  // namespace lumbrisk
