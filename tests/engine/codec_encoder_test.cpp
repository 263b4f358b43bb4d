// Our forward path and quantizer against the library's own encoder, and the files we write
// against independent decoders.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <tuple>

#include "common/rounding.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using namespace codec_test;

// One sampling layout. Greyscale streams keep only the first component, so Chroma goes unused
// there.
struct TLayoutCase {
    const char* Name;
    TComponentSampling Luma;
    TComponentSampling Chroma;
    bool Greyscale;
};

// Indexed by the first test parameter, Range(0, 6). ChromaDenser samples chroma twice as densely
// as luma in each direction.
const TLayoutCase Layouts[] = {
    {"420", {2, 2}, {1, 1}, false}, {"444", {1, 1}, {1, 1}, false}, {"ChromaDenser", {1, 1}, {2, 2}, false},
    {"422", {2, 1}, {1, 1}, false}, {"440", {1, 2}, {1, 1}, false}, {"Grey", {1, 1}, {1, 1}, true},
};

// Width and height of a test picture. Sizes is indexed by Range(0, 5) and includes partial blocks
// (17 × 9) and a single pixel.
struct TSizeCase {
    int32_t Width, Height;
};
// The last size makes several bands of iMCU rows, worked on by several threads.
const TSizeCase Sizes[] = {{64, 48}, {17, 9}, {33, 65}, {1, 1}, {1100, 700}};

// The parameters are an index into Layouts, an index into Sizes, and the quality given to
// ScaledTable.
class TEncoderMatchesLibrary : public testing::TestWithParam<std::tuple<int, int, int>> {};

// Every coefficient equals the library's except exact halves, which we round to even and the
// library away from zero: there the two differ by one.
TEST_P(TEncoderMatchesLibrary, CoefficientsDifferOnlyOnTies)
{
    const auto& layout = Layouts[std::get<0>(GetParam())];
    const auto& size = Sizes[std::get<1>(GetParam())];
    const int quality = std::get<2>(GetParam());
    const TBitmap picture = MakePhoto(size.Width, size.Height);
    const auto settings = SettingsFor(picture, layout.Luma, layout.Chroma, layout.Greyscale);
    const TQuantTable luma = ScaledTable(false, quality), chroma = ScaledTable(true, quality);

    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    TVectorSink sink;
    // TForwardOutput::Keep leaves the unquantized DCT output in encoder.Coefficients(), which is
    // used below to prove each difference is a tie.
    encoder.Encode(settings, rows, OptionsWith(luma, chroma), sink, nullptr, nullptr, TForwardOutput::Keep);

    const auto ours = ReadCoefficients(sink.Bytes());
    // The library encodes the same picture and settings with the same tables, so block grids and
    // sampling must match exactly.
    const auto theirs = ReadCoefficients(LibraryEncode(picture, luma, chroma, settings));
    ASSERT_EQ(ours.Components.size(), theirs.Components.size());
    ASSERT_EQ(ours.Components.size(), layout.Greyscale ? 1u : 3u);
    int differing = 0;
    for (size_t c = 0; c < ours.Components.size(); ++c) {
        const auto& a = ours.Components[c];
        const auto& b = theirs.Components[c];
        ASSERT_EQ(a.WidthInBlocks, b.WidthInBlocks);
        ASSERT_EQ(a.HeightInBlocks, b.HeightInBlocks);
        ASSERT_EQ(a.Sampling, b.Sampling);
        const TQuantTable& table = c == 0 ? luma : chroma;
        for (int32_t row = 0; row < a.HeightInBlocks; ++row)
            for (int32_t column = 0; column < a.WidthInBlocks; ++column)
                for (int k = 0; k < 64; ++k) {
                    const int mine = a.Block(row, column)[k], library = b.Block(row, column)[k];
                    if (mine == library)
                        continue;
                    ++differing;
                    const int dct = std::abs(encoder.Coefficients().Block(static_cast<int>(c), row, column)[k]);
                    // The DCT output carries a factor of 8, so the effective quantization step is
                    // 8 × the table entry.
                    const int step = 8 * table[k];
                    ASSERT_EQ(std::abs(mine - library), 1);
                    // A tie means dct / step = n + 1/2, that is 2·dct mod 2·step = step. For
                    // example, entry 2 gives step 16; with dct 40, 80 mod 32 = 16 and 40/16 = 2.5,
                    // which rounds to 2 by half-even but to 3 away from zero.
                    ASSERT_EQ((2 * dct) % (2 * step), step) << "not a tie: " << dct << " / " << step;
                }
    }
    // At quality 100 ties are common; the comparison must have seen some real work.
    if (quality == 100 && size.Width > 16) {
        EXPECT_GT(differing, 0);
    }
}

// 6 layouts × 5 sizes × qualities 50 and 100 make 60 instances.
INSTANTIATE_TEST_SUITE_P(Layouts, TEncoderMatchesLibrary,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 5), testing::Values(50, 100)));

TEST(EncoderTest, ChromaTableWithDCEntry255ZeroesAllChroma)
{
    const TBitmap picture = MakePhoto(40, 24);
    for (const int quality : {1, 30}) {
        // Only the chroma DC entry is forced to 255, the largest 8-bit entry. Every chroma
        // coefficient, DC and AC, must then be zero at both qualities, while luma keeps non-zero
        // values.
        TQuantTable chroma = ScaledTable(true, quality);
        chroma[0] = 255;
        const auto image = ReadCoefficients(
            OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), OptionsWith(ScaledTable(false, 90), chroma)));
        bool lumaNonZero = false;
        for (const int16_t value : image.Components[0].Blocks)
            lumaNonZero |= value != 0;
        EXPECT_TRUE(lumaNonZero);
        for (int c = 1; c < 3; ++c)
            for (const int16_t value : image.Components[c].Blocks)
                ASSERT_EQ(value, 0) << "chroma quality " << quality;
    }
}

TEST(EncoderTest, BlockMasksChooseDivisorsPerBlock)
{
    const TBitmap picture = MakePhoto(48, 40);
    const auto settings = SettingsFor(picture, {2, 2}, {1, 1});
    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    // Prepare keeps the DCT output, so Encode below can reuse it, and the check can read it
    // through Coefficients().
    encoder.Prepare(settings, rows);

    TEncodeOptions options = OptionsWith(ScaledTable(false, 97), ScaledTable(true, 97));
    // With selective quantization, slots 2 and 3 (quality 10) apply to unselected blocks and slots
    // 4 and 5 (quality 80) to selected ones. Slots 0 and 1 (quality 97) are the tables the file
    // stores.
    options.SelectiveQuantization = true;
    options.Tables[2] = ScaledTable(false, 10);  // base area: coarse
    options.Tables[3] = ScaledTable(true, 10);
    options.Tables[4] = ScaledTable(false, 80);  // selected area: finer
    options.Tables[5] = ScaledTable(true, 80);
    std::array<std::vector<uint8_t>, 3> masks;
    for (int c = 0; c < 3; ++c) {
        const auto& geometry = encoder.Coefficients().Geometry(c);
        for (int32_t row = 0; row < geometry.HeightInBlocks; ++row)
            for (int32_t column = 0; column < geometry.WidthInBlocks; ++column)
                masks[c].push_back(static_cast<uint8_t>((row + 2 * column) % 3 == 0 ? 255 : 0));
        options.BlockMasks[c] = masks[c];
    }
    TVectorSink sink;
    encoder.Encode(options, sink);
    const auto image = ReadCoefficients(sink.Bytes());

    for (int c = 0; c < 3; ++c) {
        const int slot = c == 0 ? 0 : 1;
        const auto& component = image.Components[c];
        size_t index = 0;
        for (int32_t row = 0; row < component.HeightInBlocks; ++row)
            for (int32_t column = 0; column < component.WidthInBlocks; ++column, ++index) {
                // Luma uses slots 0, 2 and 4; both chroma components use 1, 3 and 5.
                const TQuantTable& blockTable = *options.Tables[slot + (masks[c][index] != 0 ? 4 : 2)];
                const TQuantTable& fileTable = *options.Tables[slot];
                for (int k = 0; k < 64; ++k) {
                    const float value = encoder.Coefficients().Block(c, row, column)[k];
                    // The block's table decides whether a coefficient survives, and a survivor is
                    // requantized with the file's table. For example, value 100 with block entry
                    // 20 gives 100/160 = 0.625 → 1, so it is kept; with file entry 5, 100/40 = 2.5
                    // → 2 by half-even. The arithmetic, reciprocal multiply included, must match
                    // exactly.
                    const int first = RoundHalfEvenFloat(value * (1.0f / (8.0f * blockTable[k])));
                    const int expected = first == 0 ? 0 : RoundHalfEvenFloat(value * (1.0f / (8.0f * fileTable[k])));
                    ASSERT_EQ(component.Block(row, column)[k], expected)
                        << c << " " << row << " " << column << " " << k;
                }
            }
    }
}

TEST(EncoderTest, BottomUpAndTopDownRowsGiveTheSameFile)
{
    // Identical MakePhoto arguments apart from row order must give identical bytes, so the
    // source's row order never reaches the file.
    const TBitmap bottomUp = MakePhoto(37, 21, TRowOrder::BottomUp, 7);
    const TBitmap topDown = MakePhoto(37, 21, TRowOrder::TopDown, 7);
    const auto options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    EXPECT_EQ(OurEncode(bottomUp, SettingsFor(bottomUp, {2, 2}, {1, 1}), options),
              OurEncode(topDown, SettingsFor(topDown, {2, 2}, {1, 1}), options));
}

TEST(EncoderTest, ReencodingWithNewTablesReusesTheForwardPass)
{
    const TBitmap picture = MakePhoto(64, 64);
    const auto settings = SettingsFor(picture, {2, 2}, {1, 1});
    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    // One forward pass, then three quantizations of it.
    encoder.Prepare(settings, rows);
    TVectorSink coarse, fine, coarseAgain;
    encoder.Encode(OptionsWith(ScaledTable(false, 20), ScaledTable(true, 20)), coarse);
    encoder.Encode(OptionsWith(ScaledTable(false, 95), ScaledTable(true, 95)), fine);
    encoder.Encode(OptionsWith(ScaledTable(false, 20), ScaledTable(true, 20)), coarseAgain);
    // Coarser tables give a smaller file. Repeating the first tables after different ones
    // reproduces it byte for byte, so an Encode leaves nothing that alters the next.
    EXPECT_LT(coarse.Bytes().size(), fine.Bytes().size());
    EXPECT_EQ(coarse.Bytes(), coarseAgain.Bytes());
}

TEST(EncoderTest, MarkersFollowTheJFIFHeaderInOrder)
{
    const TBitmap picture = MakePhoto(16, 16);
    auto options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    options.Stream.Markers = {
        {MarkerAPP0 + 1, {'E', 'x', 'i', 'f', 0, 0, 1, 2}}, {MarkerCOM, {'h', 'i'}}, {MarkerAPP0 + 13, {'P', 'S'}}};
    // A Y density above 32767 checks that the density fields are written and read as unsigned
    // 16-bit values.
    options.Stream.DensityUnit = 2;
    options.Stream.XDensity = 300;
    options.Stream.YDensity = 40000;
    const auto bytes = OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), options);
    ASSERT_GT(bytes.size(), 24u);
    // SOI fills bytes 0..1 and the JFIF APP0 segment fills 2..19 (marker, length 16, payload), so
    // the first given marker, APP1, starts at 20.
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xE0);  // JFIF first
    EXPECT_EQ(bytes[20], 0xFF);
    EXPECT_EQ(bytes[21], 0xE1);  // then our markers
    const auto header = ReadJPEGHeader(bytes);
    EXPECT_EQ(header.Markers.front().Code, MarkerAPP0);  // the JFIF segment itself is kept too
    // The rest must equal the given markers, in order, with payloads intact.
    const std::vector<TMarkerSegment> ours(header.Markers.begin() + 1, header.Markers.end());
    EXPECT_EQ(ours, options.Stream.Markers);
    EXPECT_EQ(header.DensityUnit, 2);
    EXPECT_EQ(header.XDensity, 300);
    EXPECT_EQ(header.YDensity, 40000);
}

TEST(EncoderTest, RefusesOtherDCTMethodsAndMissingTables)
{
    const TBitmap picture = MakePhoto(16, 16);
    auto options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    // Only the default DCT method is accepted; the others get the library's text for an omitted
    // feature.
    for (const auto method : {TDCTMethod::Float, TDCTMethod::IntegerFast}) {
        options.DCTMethod = method;
        try {
            OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), options);
            FAIL() << "accepted";
        } catch (const EJPEG& error) {
            EXPECT_STREQ(error.what(), "Requested feature was omitted at compile time");
        }
    }
    options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    // Without slot 1 the chroma components have no table, and the message names table 0x01.
    options.Tables[1].reset();
    try {
        OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), options);
        FAIL() << "accepted";
    } catch (const EJPEG& error) {
        EXPECT_STREQ(error.what(), "Quantization table 0x01 was not defined");
    }
    options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    options.SelectiveQuantization = true;  // slots 2..5 missing
    EXPECT_THROW(OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), options), EJPEG);
}

TEST(EncoderTest, RefusesGeometryTheLibraryRefuses)
{
    const TBitmap picture = MakePhoto(16, 16);
    const auto options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    // These are the library's messages. Luma 3 × 2 is not a multiple of chroma 2 × 1. A factor of
    // 5 is above the maximum of 4. Luma 4 × 2 plus two 2 × 1 chroma components is 8 + 2 + 2 = 12
    // blocks per MCU, more than the 10 an interleaved scan allows.
    const std::tuple<TComponentSampling, TComponentSampling, const char*> cases[] = {
        {{3, 2}, {2, 1}, "Fractional sampling not implemented yet"},
        {{5, 1}, {1, 1}, "Bogus sampling factors"},
        {{4, 2}, {2, 1}, "Sampling factors too large for interleaved scan"},
    };
    for (const auto& [luma, chroma, text] : cases) {
        try {
            OurEncode(picture, SettingsFor(picture, luma, chroma), options);
            FAIL() << text;
        } catch (const EJPEG& error) {
            EXPECT_STREQ(error.what(), text);
        }
    }
}

TEST(EncoderTest, RefusesAnotherRoundingMode)
{
    const TBitmap picture = MakePhoto(8, 8);
    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    encoder.Prepare(SettingsFor(picture, {1, 1}, {1, 1}), rows);
    TVectorSink sink;
    // Encoding under upward rounding must throw. The mode is then restored so later tests run with
    // round-to-nearest.
    std::fesetround(FE_UPWARD);
    EXPECT_THROW(encoder.Encode(OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75)), sink), EJPEG);
    std::fesetround(FE_TONEAREST);
}

// Every combination of layout, greyscale, progressive and restart marks is read by djpeg and
// by Python's PIL without a word.
TEST(EncoderTest, IndependentDecodersReadEveryCombination)
{
    const TBitmap picture = MakePhoto(33, 65);
    std::vector<std::string> paths;
    std::string expectedModes;
    // 6 layouts × progressive or not × restart 0 or 2 make 24 files. djpeg must decode each with
    // exit code 0 and no output.
    for (const auto& layout : Layouts)
        for (const bool progressive : {false, true})
            for (const uint16_t restart : {0, 2}) {
                auto options = OptionsWith(ScaledTable(false, 80), ScaledTable(true, 80));
                options.Stream.Progressive = progressive;
                options.Stream.RestartInterval = restart;
                TWarningList warnings;
                const auto bytes = OurEncode(
                    picture, SettingsFor(picture, layout.Luma, layout.Chroma, layout.Greyscale), options, &warnings);
                // Our encoder must report no warnings either.
                EXPECT_TRUE(warnings.Empty());
                const auto header = ReadJPEGHeader(bytes);
                EXPECT_EQ(header.Progressive, progressive);
                EXPECT_EQ(header.RestartInterval, restart);
                paths.push_back(WriteTemporary(bytes));
                std::string output;
                EXPECT_EQ(RunCommand("djpeg -outfile /dev/null " + paths.back(), output), 0) << layout.Name;
                EXPECT_EQ(output, "") << layout.Name << " progressive " << progressive << " restart " << restart;
                // One line per file in PIL's format: width, height, then L for greyscale or RGB
                // for colour.
                expectedModes += std::string("33 65 ") + (layout.Greyscale ? "L" : "RGB") + "\n";
            }
    // One interpreter for all files: PIL prints size and mode of each after a full decode.
    std::string script = "import sys, warnings\nfrom PIL import Image\nwarnings.simplefilter('error')\n"
                         "for path in sys.argv[1:]:\n    im = Image.open(path)\n    im.load()\n"
                         "    print(im.size[0], im.size[1], im.mode)\n";
    // The script turns every Python warning into an error, so any warning from PIL fails the run
    // through its exit code.
    const std::string scriptPath = WriteTemporary(std::vector<uint8_t>(script.begin(), script.end()), ".py");
    std::string command = "/usr/bin/python3 " + scriptPath;
    for (const auto& path : paths)
        command += " " + path;
    std::string output;
    EXPECT_EQ(RunCommand(command, output), 0);
    EXPECT_EQ(output, expectedModes);
    // Temporary files are removed here; EXPECT failures above do not stop the test before this
    // point.
    for (const auto& path : paths)
        std::remove(path.c_str());
    std::remove(scriptPath.c_str());
}

TEST(EncoderTest, DecodedPictureIsCloseToTheSource)
{
    const TBitmap picture = MakePhoto(40, 30, TRowOrder::TopDown);
    // Quality-100 tables at 4:4:4 sampling; no byte may end up more than 4 levels from the source.
    const auto bytes = OurEncode(picture, SettingsFor(picture, {1, 1}, {1, 1}),
                                 OptionsWith(ScaledTable(false, 100), ScaledTable(true, 100)));
    TBitmap decoded;
    TDecodeOptions decodeOptions;
    decodeOptions.RowOrder = TRowOrder::TopDown;
    DecodeJPEG(bytes, decodeOptions, decoded);
    ASSERT_EQ(decoded.Width(), 40);
    int worst = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40 * 3; ++x)
            worst = std::max(worst, std::abs(decoded.ScanLine(y)[x] - picture.ScanLine(y)[x]));
    EXPECT_LE(worst, 4);
}

}  // namespace
}  // namespace lumbrisk

namespace lumbrisk {
namespace {

using namespace codec_test;

// Asks for every row once, top to bottom, and reports the forward pass per iMCU row.
TEST(EncoderTest, ForwardPassReadsEachRowOnceAndReportsEveryIMCURow)
{
    // Fails whenever Row is asked for anything but the next row, which enforces one read per row
    // from the top. Next ends at the picture height.
    class TCheckedRows : public TRowSource {
    public:
        explicit TCheckedRows(TBitmap& picture) : Picture_(picture) {}
        const uint8_t* Row(int32_t y) override
        {
            EXPECT_EQ(y, Next++);
            return Picture_.ScanLine(y);
        }
        int32_t Next = 0;

    private:
        TBitmap& Picture_;
    };
    class TCounter : public TCodecProgress {
    public:
        // Prepare reports a single pass, and every call comes while that pass is still under way
        // (0 completed).
        void OnProgress(int completedPasses, int totalPasses, long, long) override
        {
            EXPECT_EQ(completedPasses, 0);
            EXPECT_EQ(totalPasses, 1);
            ++Calls;
        }
        int Calls = 0;
    };
    TBitmap picture = MakePhoto(40, 70);
    TCheckedRows rows(picture);
    TCounter counter;
    TJPEGEncoder encoder;
    encoder.Prepare(SettingsFor(picture, {2, 2}, {1, 1}), rows, &counter);
    EXPECT_EQ(rows.Next, 70);
    EXPECT_GE(counter.Calls, 5);  // 70 rows are five iMCU rows of 16
}

// Rows made one at a time: the encoder may call Row from one thread only, top to bottom.
class TOneByOneRows : public TRowSource {
public:
    // The same check as TCheckedRows, kept at namespace scope for the test below.
    explicit TOneByOneRows(TBitmap& picture) : Picture_(picture) {}
    const uint8_t* Row(int32_t y) override
    {
        EXPECT_EQ(y, Next++);
        return Picture_.ScanLine(y);
    }
    int32_t Next = 0;

private:
    TBitmap& Picture_;
};

// A picture of several bands (worked on by several threads, pipelined with the library) gives
// one file whichever way it is encoded: in one pass keeping nothing or keeping the DCT output,
// from a bitmap or from rows made one by one, or prepared and then quantized.
TEST(EncoderTest, EveryWayOfEncodingGivesTheSameFile)
{
    struct TCase {
        const char* Name;
        TComponentSampling Luma, Chroma;
        bool Greyscale, Selective;
    };
    const TCase cases[] = {
        {"420", {2, 2}, {1, 1}, false, false},
        {"422 selective", {2, 1}, {1, 1}, false, true},
        {"grey", {1, 1}, {1, 1}, true, false},
    };
    // 1100 × 700 rows stored bottom-up, large enough to span several bands.
    TBitmap picture = MakePhoto(1100, 700, TRowOrder::BottomUp, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto settings = SettingsFor(picture, c.Luma, c.Chroma, c.Greyscale);
        TEncodeOptions options = OptionsWith(ScaledTable(false, 80), ScaledTable(true, 70));
        std::array<std::vector<uint8_t>, 3> masks;
        if (c.Selective) {
            options.SelectiveQuantization = true;
            options.Tables[2] = ScaledTable(false, 15);
            options.Tables[3] = ScaledTable(true, 15);
            options.Tables[4] = ScaledTable(false, 90);
            options.Tables[5] = ScaledTable(true, 90);
            const auto layout = TForwardLayout::For(settings);
            for (int component = 0; component < layout.ComponentCount(); ++component) {
                const auto& geometry = layout.Components[component];
                for (int32_t i = 0; i < geometry.WidthInBlocks * geometry.HeightInBlocks; ++i)
                    masks[component].push_back(static_cast<uint8_t>(i % 7 < 3 ? 255 : 0));
                options.BlockMasks[component] = masks[component];
            }
        }

        TJPEGEncoder discarding;
        TVectorSink oneShot;
        TBitmapRowSource rows(ViewOf(picture));
        // Without TForwardOutput::Keep, nothing of the forward pass survives: the encoder is not
        // Prepared and keeps no coefficient storage.
        discarding.Encode(settings, rows, options, oneShot);
        EXPECT_FALSE(discarding.Prepared());
        EXPECT_EQ(discarding.Coefficients().StorageBytes(), 0u);

        TJPEGEncoder keeping;
        TVectorSink kept, requantized;
        // Keep leaves the encoder prepared, so the second Encode quantizes the kept coefficients
        // again.
        keeping.Encode(settings, rows, options, kept, nullptr, nullptr, TForwardOutput::Keep);
        ASSERT_TRUE(keeping.Prepared());
        keeping.Encode(options, requantized);

        TJPEGEncoder sequential;
        TOneByOneRows oneByOne(picture);
        TVectorSink fromRows;
        // Every row must have been read exactly once, from the top.
        sequential.Encode(settings, oneByOne, options, fromRows);
        EXPECT_EQ(oneByOne.Next, picture.Height());

        TJPEGEncoder prepared;
        prepared.Prepare(settings, rows);
        TVectorSink afterPrepare;
        prepared.Encode(options, afterPrepare);

        // A minimum size, so the byte comparisons cover real picture data.
        ASSERT_GT(oneShot.Bytes().size(), 10000u);
        EXPECT_EQ(oneShot.Bytes(), kept.Bytes());
        EXPECT_EQ(oneShot.Bytes(), requantized.Bytes());
        EXPECT_EQ(oneShot.Bytes(), fromRows.Bytes());
        EXPECT_EQ(oneShot.Bytes(), afterPrepare.Bytes());
    }
}

// Overlapping our pass with the library's must not show as progress going back.
TEST(EncoderTest, ProgressOfOneRunNeverGoesBack)
{
    class TMonotonic : public TCodecProgress {
    public:
        void OnProgress(int completedPasses, int totalPasses, long passCounter, long passLimit) override
        {
            // Overall fraction done is completed passes plus this pass's counter / limit, divided
            // by the pass count. The limit is taken as at least 1 so that a zero limit cannot
            // divide by zero. For example, pass 1 of 3 at 22 of 44 gives (1 + 0.5) / 3 = 0.5.
            const double now =
                (completedPasses + static_cast<double>(passCounter) / std::max(passLimit, 1L)) / totalPasses;
            EXPECT_GE(now, Last) << "pass " << completedPasses << " of " << totalPasses << ", " << passCounter << " of "
                                 << passLimit;
            EXPECT_EQ(totalPasses, 3);  // ours, the library's statistics pass and its writing pass
            Last = now;
            ++Calls;
        }
        double Last = 0;
        int Calls = 0;
    };
    TBitmap picture = MakePhoto(1100, 700);
    TBitmapRowSource rows(ViewOf(picture));
    TMonotonic progress;
    TJPEGEncoder encoder;
    TVectorSink sink;
    encoder.Encode(SettingsFor(picture, {2, 2}, {1, 1}), rows,
                   OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75)), sink, nullptr, &progress);
    // 700 rows at 16 per iMCU row (2 × 2 luma) is 43.75, rounded up to 44.
    EXPECT_GT(progress.Calls, 44);  // 44 iMCU rows, each reported in every pass
}

}  // namespace
}  // namespace lumbrisk
