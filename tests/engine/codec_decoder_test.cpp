// Reading streams: header, pictures in every output form, damaged input, table ids 4 and 5,
// and the coefficient round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "codec/jpeg_library.h"
#include "codec/jpeg_memory_io_detail.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using namespace codec_test;

// Encodes with our encoder and the tables ScaledTable gives for quality 85, which OptionsWith
// places in Tables[0] and Tables[1]. By default the stream is sequential and has no restart
// markers.
std::vector<uint8_t> EncodeWith(const TBitmap& picture, TComponentSampling luma, TComponentSampling chroma,
                                bool greyscale = false, bool progressive = false, uint16_t restart = 0)
{
    auto options = OptionsWith(ScaledTable(false, 85), ScaledTable(true, 85));
    options.Stream.Progressive = progressive;
    options.Stream.RestartInterval = restart;
    return OurEncode(picture, SettingsFor(picture, luma, chroma, greyscale), options);
}

// Forces top-down output whatever row order the caller set in options. Warnings are collected only
// when a list is passed.
TBitmap Decode(const std::vector<uint8_t>& bytes, TDecodeOptions options = {}, TWarningList* warnings = nullptr)
{
    options.RowOrder = TRowOrder::TopDown;
    TBitmap picture;
    DecodeJPEG(bytes, options, picture, warnings);
    return picture;
}

// Mean absolute difference per stored byte, sized from a's width and format: one byte per pixel
// for pf8bit, three otherwise. For example, 45 pixels give 135 bytes per row. b must be at least
// a's size. For 8-bit pictures this compares palette indices, not colours.
double MeanDifference(const TBitmap& a, const TBitmap& b)
{
    const int32_t bytes = a.Width() * (a.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3);
    double sum = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
        for (int32_t x = 0; x < bytes; ++x)
            sum += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
    return sum / (static_cast<double>(bytes) * a.Height());
}

// A progressive 70 × 30 stream with full-resolution luma and chroma factors 2 × 2, restart
// interval 7, a COM segment and an APP15 segment. The APP15 payload is 65530 bytes, close to what
// a 16-bit segment length can hold.
TEST(HeaderTest, ReportsTheStreamsLayoutMarkersAndTables)
{
    const TBitmap picture = MakePhoto(70, 30);
    auto options = OptionsWith(ScaledTable(false, 60), ScaledTable(true, 40));
    options.Stream.Progressive = true;
    options.Stream.RestartInterval = 7;
    options.Stream.Markers = {{MarkerCOM, {'a', 'b'}}, {MarkerAPP0 + 15, std::vector<uint8_t>(70000 - 4470, 9)}};
    const auto header = ReadJPEGHeader(OurEncode(picture, SettingsFor(picture, {1, 1}, {2, 2}), options));
    EXPECT_EQ(header.Width, 70);
    EXPECT_EQ(header.Height, 30);
    EXPECT_EQ(header.ComponentCount, 3);
    EXPECT_FALSE(header.Greyscale);
    EXPECT_TRUE(header.Progressive);
    EXPECT_EQ(header.RestartInterval, 7u);
    EXPECT_EQ(header.Sampling, (std::vector<TComponentSampling>{{1, 1}, {2, 2}, {2, 2}}));
    EXPECT_TRUE(header.HasJFIF);
    EXPECT_FALSE(header.HasAdobe);
    // The JFIF APP0 segment the writer adds comes first, so the two given markers sit at 1 and 2,
    // in the order given, with their payloads intact.
    ASSERT_EQ(header.Markers.size(), 3u);
    EXPECT_EQ(header.Markers[1], options.Stream.Markers[0]);
    EXPECT_EQ(header.Markers[2], options.Stream.Markers[1]);
    ASSERT_EQ(header.QuantTables.size(), 2u);
    // Each table is read back under the slot it was given in, with the same 64 values in the same
    // order TQuantTable holds them.
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(header.QuantTables[slot].Slot, slot);
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(header.QuantTables[slot].Values[k], (*options.Tables[slot])[k]);
    }
}

TEST(DecoderTest, ScalesGiveTheLibrarysSizes)
{
    const auto file = EncodeWith(MakePhoto(101, 37), {2, 2}, {1, 1});
    // Output size is the ceiling of size / scale. 101 × 37 gives 51 × 19 at 2, 26 × 10 at 4 and 13
    // × 5 at 8.
    for (const int scale : {1, 2, 4, 8}) {
        TDecodeOptions options;
        options.ScaleDenominator = scale;
        const TBitmap picture = Decode(file, options);
        EXPECT_EQ(picture.Width(), (101 + scale - 1) / scale);
        EXPECT_EQ(picture.Height(), (37 + scale - 1) / scale);
    }
    // A denominator of 3 must end in EJPEG.
    TDecodeOptions bad;
    bad.ScaleDenominator = 3;
    EXPECT_THROW(Decode(file, bad), EJPEG);
}

TEST(DecoderTest, FastAndAccurateIDCTAgreeClosely)
{
    const TBitmap source = MakePhoto(64, 64, TRowOrder::TopDown);
    // 4:4:4 sampling, so the comparison with the source involves no chroma subsampling.
    const auto file = EncodeWith(source, {1, 1}, {1, 1});
    TDecodeOptions fast;
    fast.IDCTMethod = TDCTMethod::IntegerFast;
    // The fast integer IDCT must stay within one level per byte of the default on average. The
    // default decode must stay within four of the source.
    EXPECT_LT(MeanDifference(Decode(file), Decode(file, fast)), 1.0);
    EXPECT_LT(MeanDifference(Decode(file), source), 4.0);
}

TEST(DecoderTest, BottomUpAndTopDownOutputHoldTheSamePixels)
{
    const auto file = EncodeWith(MakePhoto(45, 23), {2, 2}, {1, 1});
    TBitmap bottomUp;
    // Default options give bottom-up storage. ScanLine(y) must still return picture row y, so both
    // decodes match row by row.
    DecodeJPEG(file, TDecodeOptions{}, bottomUp);
    const TBitmap topDown = Decode(file);
    ASSERT_EQ(bottomUp.RowOrder(), TRowOrder::BottomUp);
    for (int32_t y = 0; y < 23; ++y)
        ASSERT_EQ(0, std::memcmp(bottomUp.ScanLine(y), topDown.ScanLine(y), 45 * 3)) << y;
}

TEST(DecoderTest, PaletteOutputUses236ColoursAndStaysClose)
{
    const TBitmap source = MakePhoto(96, 64, TRowOrder::TopDown);
    const auto file = EncodeWith(source, {2, 2}, {1, 1});
    TDecodeOptions options;
    // The palette must hold more than 16 and at most 236 entries, so it is a real colour palette
    // within the limit.
    options.Palette = true;
    const TBitmap picture = Decode(file, options);
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_GT(picture.PaletteSize(), 16);
    ASSERT_LE(picture.PaletteSize(), 236);
    const TBitmap full = Decode(file);
    double error = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 96; ++x) {
            const uint8_t index = picture.ScanLine(y)[x];
            ASSERT_LT(index, picture.PaletteSize());
            const uint32_t colour = picture.Palette()[index];
            const uint8_t* bgr = full.ScanLine(y) + 3 * x;
            // Palette entries hold red in the low byte and blue in bits 16..23, while 24-bit rows
            // store blue, green, red. Green is not checked.
            error += std::abs(static_cast<int>(colour & 0xFF) - bgr[2]) +
                     std::abs(static_cast<int>((colour >> 16) & 0xFF) - bgr[0]);
        }
    // The mean error is taken over 96 × 64 pixels and two channels each.
    EXPECT_LT(error / (96 * 64 * 2), 12.0);
}

TEST(DecoderTest, GreyscaleStreamGivesAGreyPalette)
{
    const TBitmap source = MakePhoto(30, 20);
    const auto file = EncodeWith(source, {1, 1}, {1, 1}, true);
    const auto header = ReadJPEGHeader(file);
    EXPECT_TRUE(header.Greyscale);
    const TBitmap picture = Decode(file);
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf8bit);
    // A one-component stream decodes to 8-bit with a 256-entry grey ramp: entry 200 has 0xC8 in
    // each of its three colour bytes.
    ASSERT_EQ(picture.PaletteSize(), 256);
    EXPECT_EQ(picture.Palette()[200], 0x00C8C8C8u);
}

class TPassCounter : public TDecodePassObserver {
public:
    void OnPassComplete(const TBitmap& picture, int passNumber) override
    {
        // Passes is the count so far, so each reported number must equal it: 0, 1, 2 and so on.
        EXPECT_EQ(passNumber, Passes);
        ++Passes;
        Last = picture;
    }
    int Passes = 0;
    TBitmap Last;
};

TEST(DecoderTest, ProgressiveDisplayShowsEveryScan)
{
    const TBitmap source = MakePhoto(80, 48);
    for (const bool greyscale : {false, true}) {
        const auto file = EncodeWith(source, {2, 2}, {1, 1}, greyscale, true);
        TDecodeOptions options;
        options.ProgressiveDisplay = true;
        options.RowOrder = TRowOrder::TopDown;
        TPassCounter counter;
        TBitmap picture;
        DecodeJPEG(file, options, picture, nullptr, nullptr, &counter);
        // Colour gets 10 passes and greyscale 6. The final output must then equal an ordinary
        // decode exactly.
        EXPECT_EQ(counter.Passes, greyscale ? 6 : 10);  // the library's standard scripts
        const TBitmap plain = Decode(file);
        EXPECT_EQ(MeanDifference(plain, picture), 0.0);
    }
    // A single-scan stream has one pass and no callback.
    TPassCounter counter;
    TDecodeOptions options;
    options.ProgressiveDisplay = true;
    TBitmap picture;
    // Progressive is left false here, so the stream has a single scan.
    DecodeJPEG(EncodeWith(source, {2, 2}, {1, 1}), options, picture, nullptr, nullptr, &counter);
    EXPECT_EQ(counter.Passes, 0);
}

// Patches a stream's DQT ids and SOF table selectors: id → id + 4.
std::vector<uint8_t> WithHighTableIds(std::vector<uint8_t> bytes)
{
    // Walks the segments after the two SOI bytes. Each segment is 0xFF, a marker byte and a
    // big-endian length that counts its own two bytes, so the next one starts 2 + length further
    // on.
    size_t position = 2;
    while (position + 4 <= bytes.size() && bytes[position] == 0xFF) {
        const uint8_t marker = bytes[position + 1];
        const size_t length = (size_t{bytes[position + 2]} << 8) | bytes[position + 3];
        uint8_t* payload = bytes.data() + position + 4;
        // The DQT payload is read as consecutive 65-byte tables: one precision/id byte, then 64
        // 8-bit values. Adding 4 to that byte moves ids 0 and 1 to 4 and 5 and leaves the
        // precision nibble as it is.
        if (marker == 0xDB)
            for (size_t offset = 0; offset < length - 2; offset += 65)
                payload[offset] = static_cast<uint8_t>(payload[offset] + 4);
        // In SOF0 and SOF2, payload byte 5 is the component count. Each component takes three
        // bytes (id, sampling, table selector), so the selector at 6 + 3c + 2 gets the same +4.
        if (marker == 0xC0 || marker == 0xC2)
            for (int c = 0; c < payload[5]; ++c)
                payload[6 + 3 * c + 2] = static_cast<uint8_t>(payload[6 + 3 * c + 2] + 4);
        // Entropy-coded data follows the SOS header and has no segment structure, so the walk
        // stops here.
        if (marker == 0xDA)
            break;
        position += 2 + length;
    }
    return bytes;
}

TEST(DecoderTest, TableIds4And5DecodeLikeTheOriginal)
{
    // The patched stream must read, decode and give coefficients exactly like the original, with
    // slots 4 and 5 holding the values of 0 and 1.
    const auto original = EncodeWith(MakePhoto(50, 40), {2, 2}, {1, 1});
    const auto patched = WithHighTableIds(original);
    ASSERT_NE(original, patched);
    const auto header = ReadJPEGHeader(patched);
    ASSERT_EQ(header.QuantTables.size(), 2u);
    EXPECT_EQ(header.QuantTables[0].Slot, 4);
    EXPECT_EQ(header.QuantTables[1].Slot, 5);
    EXPECT_EQ(header.QuantTables[0].Values, ReadJPEGHeader(original).QuantTables[0].Values);
    EXPECT_EQ(MeanDifference(Decode(original), Decode(patched)), 0.0);
    const auto a = ReadCoefficients(original), b = ReadCoefficients(patched);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_EQ(a.Components[c].Blocks, b.Components[c].Blocks);
}

// Patches the frame header's picture size, leaving the scans as they are.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> bytes, uint16_t width, uint16_t height)
{
    // In the frame header payload, byte 0 is the precision, then height and width follow as
    // big-endian 16-bit values at 1..2 and 3..4. Only the first SOF0 or SOF2 is changed.
    size_t position = 2;
    while (position + 4 <= bytes.size() && bytes[position] == 0xFF) {
        const uint8_t marker = bytes[position + 1];
        const size_t length = (size_t{bytes[position + 2]} << 8) | bytes[position + 3];
        uint8_t* payload = bytes.data() + position + 4;
        if (marker == 0xC0 || marker == 0xC2) {
            payload[1] = static_cast<uint8_t>(height >> 8);
            payload[2] = static_cast<uint8_t>(height);
            payload[3] = static_cast<uint8_t>(width >> 8);
            payload[4] = static_cast<uint8_t>(width);
            break;
        }
        position += 2 + length;
    }
    return bytes;
}

TEST(DecoderTest, AFrameAboveThePixelCapIsRefusedBeforeAnythingIsAllocated)
{
    const auto original = EncodeWith(MakePhoto(16, 16), {2, 2}, {1, 1});
    // 16384 × 16384 sits exactly at the cap, so the header reader must still accept it.
    const auto atTheCap = ReadJPEGHeader(WithFrameSize(original, 16384, 16384));  // exactly 2^28 pixels
    EXPECT_EQ(atTheCap.Width, 16384);
    // A few kilobytes claiming 805 MB and 12.8 GB of decoded picture.
    for (const auto& [width, height] : {std::pair<uint16_t, uint16_t>{16385, 16384}, {65500, 65500}}) {
        // 16385 × 16384 is 268451840 pixels, 16384 over the cap. 65500 × 65500 is about 4.29
        // billion.
        const auto claimed = WithFrameSize(original, width, height);
        // The message must name the claimed size and the cap exactly.
        const std::string expected = "Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                                     " pixels (at most 268435456)";
        try {
            ReadJPEGHeader(claimed);
            FAIL() << "the header of " << width << " x " << height << " was read";
        } catch (const EJPEG& error) {
            EXPECT_EQ(error.what(), expected);
        }
        // The decode must throw before the output is sized, so the bitmap's width stays 0.
        TBitmap picture;
        EXPECT_THROW(DecodeJPEG(claimed, TDecodeOptions{}, picture), EJPEG);
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_THROW(ReadCoefficients(claimed), EJPEG);
    }
}

// Coefficients from a stream with restart interval 3 are written in the other scan mode with
// interval 5, then read back. Sampling, every block and the tables must survive, so the scan
// layout changes no coefficient.
TEST(CoefficientsTest, RewritingGivesIdenticalCoefficients)
{
    for (const bool progressive : {false, true}) {
        const auto original = EncodeWith(MakePhoto(67, 35), {1, 1}, {2, 2}, false, progressive, 3);
        const auto image = ReadCoefficients(original);
        TStreamOptions options;
        options.Progressive = !progressive;
        options.RestartInterval = 5;
        TVectorSink sink;
        WriteCoefficients(image, options, sink);
        const auto again = ReadCoefficients(sink.Bytes());
        ASSERT_EQ(again.Components.size(), 3u);
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(again.Components[c].Sampling, image.Components[c].Sampling);
            EXPECT_EQ(again.Components[c].Blocks, image.Components[c].Blocks);
        }
        EXPECT_EQ(again.Tables, image.Tables);
        EXPECT_EQ(ReadJPEGHeader(sink.Bytes()).Progressive, !progressive);
    }
}

// The library looks a component's table number up in its four-slot array unchecked when it
// writes the frame header.
TEST(CoefficientsTest, ATableNumberOutsideTheLibrarysSlotsIsRefused)
{
    const auto original = EncodeWith(MakePhoto(24, 16), {2, 2}, {1, 1});
    // Tries a negative slot, the first one past four slots and two larger ones, each with and
    // without optimized coding. The message must be the library's JERR_NO_QUANT_TABLE text for
    // that number.
    for (const int slot : {-1, 4, 21, 255})
        for (const bool optimize : {false, true}) {
            auto image = ReadCoefficients(original);
            image.Components[2].TableSlot = slot;
            TStreamOptions options;
            options.OptimizeCoding = optimize;
            TVectorSink sink;
            try {
                WriteCoefficients(image, options, sink);
                // ADD_FAILURE instead of FAIL, so the remaining slots and modes are still tried.
                ADD_FAILURE() << "table " << slot << " was written" << (optimize ? ", optimized" : "");
            } catch (const EJPEG& error) {
                EXPECT_EQ(error.what(), codec_detail::LibraryMessage(JERR_NO_QUANT_TABLE, slot)) << slot;
            }
        }
}

// A CMYK stream with the Adobe marker (written by the library from 4-component input): Adobe
// CMYK is stored inverted, so C = 200, K = 255 means red 200.
TEST(DecoderTest, AdobeCMYKBecomesRGB)
{
    // Built straight on the library rather than on our encoder, so the stream gets four components
    // and the Adobe marker. The inner braces end the compressor before the sink is read.
    TVectorSink sink;
    {
        codec_detail::TCompressor compressor(nullptr, nullptr);
        auto* info = compressor.Get();
        codec_detail::InstallMemoryDestination(info, sink);
        info->image_width = 16;
        info->image_height = 16;
        info->input_components = 4;
        info->in_color_space = JCS_CMYK;
        jpeg_set_defaults(info);
        jpeg_set_quality(info, 100, TRUE);
        jpeg_start_compress(info, TRUE);
        std::vector<uint8_t> row(16 * 4);
        // Every row is C 200, M 100, Y 50; K is 255 in columns 0..7 and 128 in columns 8..15.
        for (int x = 0; x < 16; ++x) {
            row[4 * x] = 200;
            row[4 * x + 1] = 100;
            row[4 * x + 2] = 50;
            row[4 * x + 3] = x < 8 ? 255 : 128;
        }
        JSAMPROW pointer = row.data();
        for (int y = 0; y < 16; ++y)
            jpeg_write_scanlines(info, &pointer, 1);
        jpeg_finish_compress(info);
    }
    const auto header = ReadJPEGHeader(sink.Bytes());
    EXPECT_TRUE(header.HasAdobe);
    TDecodeOptions options;
    options.Palette = true;  // CMYK always comes out 24-bit
    const TBitmap picture = Decode(sink.Bytes(), options);
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    // Column 2 of row 8 is in the K = 255 half, so each channel equals its stored value: red 200,
    // green 100, blue 50, stored in B, G, R byte order.
    const uint8_t* full = picture.ScanLine(8) + 3 * 2;
    EXPECT_NEAR(full[2], 200, 2);
    EXPECT_NEAR(full[1], 100, 2);
    EXPECT_NEAR(full[0], 50, 2);
    // Column 13 has K = 128, which scales each value by 128/255. Red 200 becomes about 100 and
    // blue 50 about 25, within 2 for rounding and compression.
    const uint8_t* half = picture.ScanLine(8) + 3 * 13;
    EXPECT_NEAR(half[2], 100, 2);
    EXPECT_NEAR(half[0], 25, 2);
}

// Damaged streams end in a warning or an EJPEG, never in a crash (run under the sanitizers).
void DecodeEverything(const std::vector<uint8_t>& bytes)
{
    for (const bool palette : {false, true}) {
        TWarningList warnings;
        TDecodeOptions options;
        options.Palette = palette;
        options.ProgressiveDisplay = palette;
        TBitmap picture;
        try {
            DecodeJPEG(bytes, options, picture, &warnings);
        } catch (const EJPEG&) {
        }
        EXPECT_LE(warnings.Texts().size(), TWarningList::MaxKept);
    }
    try {
        ReadCoefficients(bytes);
    } catch (const EJPEG&) {
    }
}

// Collects positions of 0xFF followed by a marker code. 0xFF00 is a stuffed data byte and 0xFFFF
// is fill, so neither counts; restart markers inside scans do.
std::vector<size_t> MarkerOffsets(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> offsets;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] != 0x00 && bytes[i + 1] != 0xFF)
            offsets.push_back(i);
    return offsets;
}

TEST(DamagedStreamTest, CutsAtEveryMarkerAndManyOffsets)
{
    const TBitmap source = MakePhoto(40, 24);
    for (const bool progressive : {false, true}) {
        // Restart interval 1 puts an RST marker after every MCU, which gives many cut points
        // inside the scans.
        const auto file = EncodeWith(source, {2, 2}, {1, 1}, false, progressive, 1);
        std::vector<size_t> cuts = MarkerOffsets(file);
        // Adds every 11th offset. Each cut is also tried with 1 and 3 more bytes, so it can end
        // just inside a marker; lengths past the end are skipped.
        for (size_t cut = 0; cut < file.size(); cut += 11)
            cuts.push_back(cut);
        for (const size_t cut : cuts) {
            for (const size_t extra : {size_t{0}, size_t{1}, size_t{3}}) {
                if (cut + extra > file.size())
                    continue;
                DecodeEverything(
                    std::vector<uint8_t>(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut + extra)));
            }
        }
    }
}

TEST(DamagedStreamTest, GarbageAndFlippedBytes)
{
    uint32_t state = 99;
    // A linear congruential generator with a fixed start, so every run damages the same bytes.
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int round = 0; round < 50; ++round) {
        // Up to 2999 random bytes, each taken from the top eight bits of a draw.
        std::vector<uint8_t> garbage(next() % 3000);
        for (auto& byte : garbage)
            byte = static_cast<uint8_t>(next() >> 24);
        // Even rounds begin with an SOI marker, so the decoder gets past the first two bytes into
        // marker parsing.
        if (garbage.size() > 2 && round % 2 == 0) {
            garbage[0] = 0xFF;
            garbage[1] = 0xD8;
        }
        DecodeEverything(garbage);
    }
    const auto file = EncodeWith(MakePhoto(40, 24), {2, 2}, {1, 1}, false, true);
    for (int round = 0; round < 150; ++round) {
        auto damaged = file;
        // Three single-bit flips on each copy of a valid progressive file.
        for (int flips = 0; flips < 3; ++flips)
            damaged[next() % damaged.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
        DecodeEverything(damaged);
    }
}

}  // namespace
}  // namespace lumbrisk
