// Numeric rules of the forward path, and the AVX2 loops against the portable ones.
#include <gtest/gtest.h>

#include <vector>

#include "codec/jpeg_forward_avx2.h"
#include "common/rounding.h"
#include "codec/jpeg_forward_path.h"
#include "codec/jpeg_quantizer.h"

namespace lumbrisk {
namespace {

TEST(ForwardPathTest, ColourConversionUsesTheLibrarysFixedPointRule)
{
    struct TCase {
        uint8_t Red, Green, Blue, Y, Cb, Cr;
    };
    // Each case gives red, green and blue inputs and the expected Y, Cb and Cr; black, white and
    // mid grey keep both chroma values at 128.
    const TCase cases[] = {
        {0, 0, 0, 0, 128, 128},   {255, 255, 255, 255, 128, 128}, {255, 0, 0, 76, 85, 255},
        {0, 255, 0, 150, 44, 21}, {0, 0, 255, 29, 255, 107},      {128, 128, 128, 128, 128, 128},
    };
    for (const auto& c : cases) {
        const TYCbCr result = ConvertPixel(c.Red, c.Green, c.Blue);
        EXPECT_EQ(result.Y, c.Y) << int(c.Red) << "," << int(c.Green) << "," << int(c.Blue);
        EXPECT_EQ(result.Cb, c.Cb) << int(c.Red) << "," << int(c.Green) << "," << int(c.Blue);
        EXPECT_EQ(result.Cr, c.Cr) << int(c.Red) << "," << int(c.Green) << "," << int(c.Blue);
    }
}

TEST(ForwardPathTest, FlatBlockHasOnlyTheScaledDC)
{
    std::vector<uint8_t> samples(64, 255);
    int16_t output[64];
    ForwardDCTBlock(samples.data(), 8, output);
    // After the level shift by 128 a flat block of 255 has only a DC term, the sum of its 64
    // shifted samples: 127 × 64 = 8128.
    EXPECT_EQ(output[0], (255 - 128) * 64);
    for (int k = 1; k < 64; ++k)
        EXPECT_EQ(output[k], 0);
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // A linear congruential step; the value is taken from the top byte of the state.
        seed = seed * 1664525u + 1013904223u;
        const uint8_t value = static_cast<uint8_t>(seed >> 24);
        // Runs of the extremes stress the widest intermediate values.
        bytes[i] = (seed >> 8) % 5 == 0 ? ((seed >> 12) & 1 ? 255 : 0) : value;
    }
    return bytes;
}

TEST(ForwardPathTest, AVX2LoopsMatchThePortableOnes)
{
    if (!codec_detail::CPUHasAVX2())
        GTEST_SKIP() << "no AVX2 on this machine";
    for (const int32_t width : {8, 13, 64, 333}) {
        const auto pixels = RandomBytes(static_cast<size_t>(width) * 3, static_cast<uint32_t>(width));
        std::vector<uint8_t> y(width), cb(width), cr(width);
        const int32_t done = codec_detail::ConvertRowColourAVX2(pixels.data(), width, y.data(), cb.data(), cr.data());
        // The vector loop converts only whole groups of eight pixels and returns that count, for
        // example 8 of 13 or 328 of 333; the tail is left to the portable code.
        EXPECT_EQ(done, width / 8 * 8);
        for (int32_t x = 0; x < done; ++x) {
            // Pixels are stored blue, green, red, so the bytes are reversed when passed to
            // ConvertPixel.
            const TYCbCr expected = ConvertPixel(pixels[3 * x + 2], pixels[3 * x + 1], pixels[3 * x]);
            ASSERT_EQ(y[x], expected.Y) << x;
            ASSERT_EQ(cb[x], expected.Cb) << x;
            ASSERT_EQ(cr[x], expected.Cr) << x;
        }
    }
    constexpr int32_t Blocks = 40;
    const auto samples = RandomBytes(static_cast<size_t>(Blocks) * 64, 77);
    std::vector<int16_t> vectorised(Blocks * 64), portable(64);
    // The samples form one strip of 40 blocks side by side, 320 bytes per row; the vector output
    // holds 64 coefficients per block, one block after another.
    codec_detail::ForwardDCTBlocksAVX2(samples.data(), Blocks * 8, Blocks, vectorised.data());
    for (int32_t block = 0; block < Blocks; ++block) {
        // Each portable call reads the block starting 8 bytes further along the same 320-byte
        // rows.
        ForwardDCTBlock(samples.data() + 8 * block, Blocks * 8, portable.data());
        for (int k = 0; k < 64; ++k)
            ASSERT_EQ(vectorised[block * 64 + k], portable[k]) << block << " " << k;
    }
}

// The quantizer's rule: float(c × 1/(8q)) rounded half to even; entry 0 counts as 1; a
// zeroed table gives all zeros.
TEST(QuantizerTest, RoundsTheSinglePrecisionProductHalfToEven)
{
    TQuantTable table{};
    for (int k = 0; k < 64; ++k)
        table[k] = static_cast<uint8_t>(k * 4);  // 0 (taken as 1), 4, 8 … 252
    const auto divisors = MakeDivisors(table, false);
    std::vector<int16_t> dct(3 * 64);
    uint32_t seed = 5;
    for (size_t i = 0; i < dct.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Coefficients lie in the range −8192 to 8191.
        dct[i] = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) % 16384 - 8192);
    }
    // Exact halves: 8 × 4 × 2.5 = 80 → 2, 8 × 4 × 3.5 = 112 → 4, −80 → −2.
    dct[1] = 80;
    // Indices 1, 65 and 129 all map to table entry 1, whose q of 4 gives a divisor of 1/32, so 80,
    // 112 and −80 become exact halves.
    dct[65] = 112;
    dct[129] = -80;
    std::vector<int16_t> output(dct.size());
    QuantizeBlocks(dct.data(), 3, divisors, output.data());
    for (size_t i = 0; i < dct.size(); ++i)
        ASSERT_EQ(output[i], RoundHalfEvenFloat(static_cast<float>(dct[i]) * divisors[i % 64])) << i;
    EXPECT_EQ(output[1], 2);
    EXPECT_EQ(output[65], 4);
    EXPECT_EQ(output[129], -2);
    // Entry 0 is taken as 1, so its divisor is 1/8.
    EXPECT_EQ(divisors[0], 1.0f / 8.0f);
    const auto zeroed = MakeDivisors(table, true);
    QuantizeBlocks(dct.data(), 3, zeroed, output.data());
    for (const int16_t value : output)
        ASSERT_EQ(value, 0);
}

}  // namespace
}  // namespace lumbrisk
