// DCT: one block at a time in eight 8-lane registers: transpose, 1-D pass over the rows, transpose,
// 1-D pass over the columns; the result comes out in natural order. Same constants, same
// rounding and the same 32-bit arithmetic as the portable DCT, so the outputs are identical.
#include "codec/jpeg_forward_avx2.h"

#include <immintrin.h>

namespace lumbrisk::codec_detail {
namespace {

// These must equal the portable DCT's constants; any difference breaks the bit-identical outputs.
constexpr int ConstBits = 13;
constexpr int PassBits = 2;

// The helpers carry the AVX2 target themselves so they can be inlined into the target("avx2")
// entry points below.
#define LUMBRISK_AVX2 __attribute__((target("avx2"), always_inline)) inline

LUMBRISK_AVX2 void Transpose(__m256i (&r)[8])
{
    // Transposes an 8×8 matrix of 32-bit values held one row per register: the 32-bit and 64-bit
    // unpacks transpose each 128-bit half as a 4×4 block, then selector 0x20 joins the low halves
    // of u_i and u_{i+4} (result rows 0..3) and 0x31 their high halves (rows 4..7).
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]), t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]), t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

LUMBRISK_AVX2 __m256i Times(__m256i value, int32_t constant)
{
    // mullo keeps the low 32 bits of each product, the same 32-bit result as the portable code's
    // int32 multiply.
    return _mm256_mullo_epi32(value, _mm256_set1_epi32(constant));
}

template <int Bits>
LUMBRISK_AVX2 __m256i Descale(__m256i value)
{
    // Adds half a unit, then shifts arithmetically: with Bits 2, 5 gives (5 + 2) >> 2 = 1 and −6
    // gives (−6 + 2) >> 2 = −1, as the portable Descale does.
    return _mm256_srai_epi32(_mm256_add_epi32(value, _mm256_set1_epi32(1 << (Bits - 1))), Bits);
}

// d[i] holds element i of eight independent 1-D transforms (one per lane).
template <bool FirstPass>
LUMBRISK_AVX2 void Pass(__m256i (&d)[8])
{
    // The first pass keeps PassBits extra bits in every output (even ones shifted left, odd ones
    // descaled by fewer bits); the second pass removes them with the wider shift.
    constexpr int OddBits = FirstPass ? ConstBits - PassBits : ConstBits + PassBits;
    const __m256i tmp0 = _mm256_add_epi32(d[0], d[7]), tmp7 = _mm256_sub_epi32(d[0], d[7]);
    const __m256i tmp1 = _mm256_add_epi32(d[1], d[6]), tmp6 = _mm256_sub_epi32(d[1], d[6]);
    const __m256i tmp2 = _mm256_add_epi32(d[2], d[5]), tmp5 = _mm256_sub_epi32(d[2], d[5]);
    const __m256i tmp3 = _mm256_add_epi32(d[3], d[4]), tmp4 = _mm256_sub_epi32(d[3], d[4]);
    const __m256i tmp10 = _mm256_add_epi32(tmp0, tmp3), tmp13 = _mm256_sub_epi32(tmp0, tmp3);
    const __m256i tmp11 = _mm256_add_epi32(tmp1, tmp2), tmp12 = _mm256_sub_epi32(tmp1, tmp2);
    if constexpr (FirstPass) {
        d[0] = _mm256_slli_epi32(_mm256_add_epi32(tmp10, tmp11), PassBits);
        d[4] = _mm256_slli_epi32(_mm256_sub_epi32(tmp10, tmp11), PassBits);
    } else {
        d[0] = Descale<PassBits>(_mm256_add_epi32(tmp10, tmp11));
        d[4] = Descale<PassBits>(_mm256_sub_epi32(tmp10, tmp11));
    }
    const __m256i z1 = Times(_mm256_add_epi32(tmp12, tmp13), 4433);
    d[2] = Descale<OddBits>(_mm256_add_epi32(z1, Times(tmp13, 6270)));
    d[6] = Descale<OddBits>(_mm256_sub_epi32(z1, Times(tmp12, 15137)));
    const __m256i z3 = _mm256_add_epi32(tmp4, tmp6), z4 = _mm256_add_epi32(tmp5, tmp7);
    const __m256i z5 = Times(_mm256_add_epi32(z3, z4), 9633);
    const __m256i odd1 = Times(_mm256_add_epi32(tmp4, tmp7), -7373);
    const __m256i odd2 = Times(_mm256_add_epi32(tmp5, tmp6), -20995);
    const __m256i odd3 = _mm256_add_epi32(Times(z3, -16069), z5);
    const __m256i odd4 = _mm256_add_epi32(Times(z4, -3196), z5);
    d[7] = Descale<OddBits>(_mm256_add_epi32(_mm256_add_epi32(Times(tmp4, 2446), odd1), odd3));
    d[5] = Descale<OddBits>(_mm256_add_epi32(_mm256_add_epi32(Times(tmp5, 16819), odd2), odd4));
    d[3] = Descale<OddBits>(_mm256_add_epi32(_mm256_add_epi32(Times(tmp6, 25172), odd2), odd3));
    d[1] = Descale<OddBits>(_mm256_add_epi32(_mm256_add_epi32(Times(tmp7, 12299), odd1), odd4));
}

// Eight pixels of one channel as 32-bit lanes, out of two overlapping 16-byte loads (bytes
// 0..15 and 8..23 of the group). The masks pick byte 3 × pixel + channel from either load.
LUMBRISK_AVX2 __m256i Channel(__m128i first, __m128i second, __m128i lowMask, __m128i highMask)
{
    // pshufb writes zero for a mask byte of −1, so the two shuffles fill disjoint bytes and can be
    // ORed; the eight bytes are then widened. Example: green of pixel 5 is byte 16, past the first
    // load, so greenHigh takes it as byte 8 of the second.
    return _mm256_cvtepu8_epi32(_mm_or_si128(_mm_shuffle_epi8(first, lowMask), _mm_shuffle_epi8(second, highMask)));
}

LUMBRISK_AVX2 void StoreEight(__m256i values, uint8_t* output)
{
    // Saturating packs go to 0..65535 and then to 0..255; only the low eight bytes, one per pixel,
    // are stored.
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(output), _mm_packus_epi16(words, words));
}

}  // namespace

__attribute__((target("avx2"))) int32_t ConvertRowColourAVX2(const uint8_t* bgr, int32_t width, uint8_t* luma,
                                                             uint8_t* blueDifference, uint8_t* redDifference)
{
    const __m256i lumaRound = _mm256_set1_epi32(1 << 15);
    // Equals the portable code's ChromaOffset + OneHalf − 1.
    const __m256i chromaRound = _mm256_set1_epi32((128 << 16) + (1 << 15) - 1);
    const __m128i blueLow = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i blueHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i greenLow = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i greenHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redLow = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i redHigh = _mm_setr_epi8(-1, -1, -1, -1, -1, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    int32_t x = 0;
    // A group of eight pixels is 24 bytes, and the two loads cover exactly bytes 0..23, so only
    // whole groups are read; the remaining 0..7 pixels are the caller's.
    for (; x + 8 <= width; x += 8) {
        const uint8_t* pixels = bgr + 3 * x;
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 8));
        const __m256i blue = Channel(first, second, blueLow, blueHigh);
        const __m256i green = Channel(first, second, greenLow, greenHigh);
        const __m256i red = Channel(first, second, redLow, redHigh);
        // The three luma multipliers sum to 65536, so after the >> 16 Y stays within 0..255 for
        // byte inputs.
        const __m256i y = _mm256_add_epi32(_mm256_add_epi32(Times(red, 19595), Times(green, 38470)),
                                           _mm256_add_epi32(Times(blue, 7471), lumaRound));
        // blue << 15 is blue × 32768, the portable FixHalf term.
        const __m256i cb = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(blue, 15), Times(red, 11059)),
                                            _mm256_sub_epi32(chromaRound, Times(green, 21709)));
        const __m256i cr = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(red, 15), Times(green, 27439)),
                                            _mm256_sub_epi32(chromaRound, Times(blue, 5329)));
        StoreEight(_mm256_srai_epi32(y, 16), luma + x);
        StoreEight(_mm256_srai_epi32(cb, 16), blueDifference + x);
        StoreEight(_mm256_srai_epi32(cr, 16), redDifference + x);
    }
    return x;
}

bool CPUHasAVX2()
{
    // Queried once; the static's initialization is thread-safe, so concurrent band threads all see
    // the same answer.
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) void ForwardDCTBlocksAVX2(const uint8_t* samples, ptrdiff_t stride, int32_t count,
                                                          int16_t* output)
{
    // Samples are centred on zero, as in the portable DCTBlock.
    const __m256i centre = _mm256_set1_epi32(128);
    for (int32_t block = 0; block < count; ++block) {
        __m256i d[8];
        // Row r of block b: eight bytes at samples + r × stride + 8 × b, widened to 32-bit lanes.
        for (int row = 0; row < 8; ++row)
            d[row] = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(
                                          reinterpret_cast<const __m128i*>(samples + row * stride + 8 * block))),
                                      centre);
        Transpose(d);    // d[c] = column c, lanes = rows
        Pass<true>(d);   // d[u] = horizontal frequency u of every row
        Transpose(d);    // d[r] = row r, lanes = u
        Pass<false>(d);  // d[v] = coefficients v × 8 + 0..7
        int16_t* out = output + 64 * block;
        // packs_epi32 leaves row r 0..3, row r+1 0..3, row r 4..7, row r+1 4..7; permute 0xD8
        // (qwords 0, 2, 1, 3) puts rows r and r+1 back in natural order, sixteen values per store.
        for (int row = 0; row < 8; row += 2)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * row),
                                _mm256_permute4x64_epi64(_mm256_packs_epi32(d[row], d[row + 1]), 0xD8));
    }
}

}  // namespace lumbrisk::codec_detail
