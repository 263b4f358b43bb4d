// Lossless turns against the library's own transformation tool (jpegtran) as the oracle, and
// the lossless compression mode of the document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "codec_test_support.h"
#include "engine/apply_modification.h"
#include "codec/jpeg_coefficients.h"
#include "engine/jpeg_image.h"
#include "engine/lossless_transform.h"
#include "exif_test_support.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

// A path that cannot be opened yields an empty vector, which the fixture test checks before using
// it.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// jpegtran's output for the stream, with every marker copied.
std::vector<uint8_t> Jpegtran(const std::vector<uint8_t>& bytes, const std::string& arguments)
{
    // The output path is built from the temporary input path, so the two files live side by side
    // and both are removed once the result is read.
    const std::string input = codec_test::WriteTemporary(bytes);
    const std::string output = input + ".out.jpg";
    std::string messages;
    const int status =
        codec_test::RunCommand("jpegtran -copy all " + arguments + " -outfile " + output + " " + input, messages);
    // A non-zero status makes the test fail and prints jpegtran's messages; the output is still
    // read, and it may be empty.
    EXPECT_EQ(status, 0) << messages;
    std::vector<uint8_t> result = ReadFileBytes(output);
    std::remove(input.c_str());
    std::remove(output.c_str());
    return result;
}

struct TSamplingCase {
    const char* name;
    TComponentSampling luma, chroma;
    bool greyscale;
};

// Entry 2, 4:2:0, serves as the source for the later single-sampling tests.
const TSamplingCase kSamplings[] = {
    {"4:4:4", {1, 1}, {1, 1}, false},
    {"4:2:2", {2, 1}, {1, 1}, false},
    {"4:2:0", {2, 2}, {1, 1}, false},
    {"4:4:0", {1, 2}, {1, 1}, false},
    {"luma 1x1, chroma 2x2", {1, 1}, {2, 2}, false},
    {"greyscale", {1, 1}, {1, 1}, true},
};

std::vector<uint8_t> SourceStream(const TSamplingCase& sampling, int32_t width, int32_t height,
                                  const std::vector<TMarkerSegment>& segments = {})
{
    // Rows are bottom-up and the seed is fixed, so every call makes the same stream and the
    // reference output is reproducible.
    TBitmap picture = MakePhoto(width, height, TRowOrder::BottomUp, 3);
    TEncodeOptions options =
        codec_test::OptionsWith(codec_test::ScaledTable(false, 85), codec_test::ScaledTable(true, 70));
    options.Stream.Markers = segments;
    return codec_test::OurEncode(
        picture, codec_test::SettingsFor(picture, sampling.luma, sampling.chroma, sampling.greyscale), options);
}

TEST(LosslessTransform, MatchesJpegtranForEverySamplingTurnAndCoding)
{
    const struct {
        TLosslessTransform transform;
        const char* argument;
    } turns[] = {{TLosslessTransform::Rotate90, "-rotate 90"},
                 {TLosslessTransform::Rotate270, "-rotate 270"},
                 {TLosslessTransform::Rotate180, "-rotate 180"}};
    // A COM segment and an APP2 segment make the byte comparison also check that markers are
    // copied as "-copy all" copies them.
    const std::vector<TMarkerSegment> segments = {exif_test::Segment(MarkerCOM, "kept comment"),
                                                  exif_test::Segment(MarkerAPP0 + 2, "ICC-like payload")};
    for (const TSamplingCase& sampling : kSamplings) {
        // Sizes that leave partial iMCUs at both edges, so edge handling is compared too.
        const std::vector<uint8_t> source = SourceStream(sampling, 61, 37, segments);
        // Six samplings, three turns and two codings give 36 byte-for-byte comparisons of one
        // 61×37 source each.
        for (const auto& turn : turns)
            for (bool optimize : {false, true}) {
                const std::vector<uint8_t> ours = TransformJPEGStream(source, turn.transform, optimize);
                const std::vector<uint8_t> expected =
                    Jpegtran(source, std::string(turn.argument) + (optimize ? " -optimize" : ""));
                EXPECT_EQ(ours, expected) << sampling.name << ", " << turn.argument << (optimize ? ", optimized" : "");
            }
    }
}

TEST(LosslessTransform, ExifFirstKeepsTheOutputFreeOfJfifAndCorrectsItsPixelSize)
{
    for (Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
        const std::string exif = exif_test::CameraPayload(1, order);
        TBitmap picture = MakePhoto(48, 32);
        // The stream carries only the APP1 segment and no JFIF segment, because JPEGWithSegments
        // leaves JFIF off by default.
        const std::vector<uint8_t> source =
            exif_test::JPEGWithSegments(picture, {exif_test::Segment(MarkerAPP0 + 1, exif)});
        const std::vector<uint8_t> ours = TransformJPEGStream(source, TLosslessTransform::Rotate90, true);
        EXPECT_EQ(ours, Jpegtran(source, "-rotate 90 -optimize"));
        const TJPEGHeader header = ReadJPEGHeader(ours);
        EXPECT_FALSE(header.HasJFIF);
        // The only surviving marker is the APP1, so no JFIF segment was added on the way.
        ASSERT_EQ(header.Markers.size(), 1u);
        const auto tags = exif_test::TagValues({header.Markers[0].Payload.begin(), header.Markers[0].Payload.end()});
        // CameraData writes 4000×3000; the quarter turn of a 48×32 picture must leave the turned
        // size, 32×48, in these tags.
        EXPECT_EQ(tags.at("Exif.Photo.PixelXDimension"), "32");
        EXPECT_EQ(tags.at("Exif.Photo.PixelYDimension"), "48");
    }
}

TEST(LosslessTransform, FourTurnsGiveBackTheCoefficients)
{
    // 64×48 is a whole number of 16×16 4:2:0 iMCUs, so no partial edge blocks come into play and
    // four quarter turns must restore every block exactly.
    const std::vector<uint8_t> source = SourceStream(kSamplings[2], 64, 48);
    const TCoefficientImage original = ReadCoefficients(source);
    TCoefficientImage turned = original;
    for (int turn = 0; turn < 4; ++turn)
        turned = TransformCoefficients(turned, TLosslessTransform::Rotate90);
    ASSERT_EQ(turned.Components.size(), original.Components.size());
    for (size_t c = 0; c < original.Components.size(); ++c)
        EXPECT_EQ(turned.Components[c].Blocks, original.Components[c].Blocks) << "component " << c;
    // The tables must also come back unchanged, not only the coefficient blocks.
    EXPECT_EQ(turned.Tables, original.Tables);
}

TEST(LosslessTransform, FailedTurnKeepsTheStream)
{
    const std::vector<uint8_t> source = SourceStream(kSamplings[2], 32, 32);
    // Forty bytes end inside the headers, so the turn cannot read the stream.
    const std::vector<uint8_t> cutHeader(source.begin(), source.begin() + 40);
    TJPEGImage document;
    auto data = std::make_shared<TJPEGData>();
    data->Bytes = cutHeader;
    document.ReplaceData(data);
    TModifierEntry turn;
    turn.ModifyType = mtRotate;
    // With mtRotate, Value1 = 1 is the quarter turn that the
    // RotationsTurnTheSourceStreamLikeJpegtran test below matches with "-rotate 90".
    turn.Value1 = 1;
    EXPECT_FALSE(TransformLossless(document, turn, false));
    // A failure must leave the very same data object in place, not only equal bytes.
    EXPECT_EQ(document.Data(), data);
    EXPECT_EQ(document.Data()->Bytes, cutHeader);
}

// Streams found by fuzzing whose turned copy crashed the library while writing it (with
// optimized coding): a component naming a quantization table that does not exist, and a
// sequential frame whose only scan is a spectral-selection band.
TEST(LosslessTransform, StreamsTheWriterCannotRepeatAreRefused)
{
    for (const char* name : {"lossless-optimized-coding-crash.jpg", "lossless-optimized-coding-crash-min.jpg"}) {
        const std::vector<uint8_t> source = ReadFileBytes(std::string(LUMBRISK_FIXTURES) + "/crashes/" + name);
        ASSERT_FALSE(source.empty()) << name;
        // Every transform, including None, and both codings must be refused with EJPEG rather than
        // written.
        for (TLosslessTransform turn : {TLosslessTransform::None, TLosslessTransform::Rotate90,
                                        TLosslessTransform::Rotate270, TLosslessTransform::Rotate180})
            for (bool optimize : {false, true})
                EXPECT_THROW(TransformJPEGStream(source, turn, optimize), EJPEG)
                    << name << ", turn " << int(turn) << (optimize ? ", optimized" : "");
    }
}

TEST(LosslessMode, ProgressiveSourceBecomesSequentialWithTheSameTablesAndCoefficients)
{
    TBitmap picture = MakePhoto(50, 34);
    TEncodeOptions options =
        codec_test::OptionsWith(codec_test::ScaledTable(false, 60), codec_test::ScaledTable(true, 40));
    options.Stream.Progressive = true;
    const std::vector<uint8_t> source =
        codec_test::OurEncode(picture, codec_test::SettingsFor(picture, {2, 1}, {1, 1}), options);
    ASSERT_TRUE(ReadJPEGHeader(source).Progressive);

    TJPEGImage document;
    document.LoadFromBytes(source);
    document.GetBitmap();
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
    const TJPEGHeader header = ReadJPEGHeader(document.Data()->Bytes);
    // Lossless mode writes the coefficients back as a sequential stream with a JFIF segment while
    // keeping the quantization tables and every block unchanged.
    EXPECT_FALSE(header.Progressive);
    EXPECT_TRUE(header.HasJFIF);
    const TJPEGHeader sourceHeader = ReadJPEGHeader(source);
    ASSERT_EQ(header.QuantTables.size(), sourceHeader.QuantTables.size());
    for (size_t t = 0; t < header.QuantTables.size(); ++t)
        EXPECT_EQ(header.QuantTables[t].Values, sourceHeader.QuantTables[t].Values);
    const TCoefficientImage before = ReadCoefficients(source);
    const TCoefficientImage after = ReadCoefficients(document.Data()->Bytes);
    ASSERT_EQ(after.Components.size(), before.Components.size());
    for (size_t c = 0; c < before.Components.size(); ++c)
        EXPECT_EQ(after.Components[c].Blocks, before.Components[c].Blocks);
}

TEST(LosslessMode, RotationsTurnTheSourceStreamLikeJpegtran)
{
    // 640×480 divides into whole 4:2:0 iMCUs, so the turned output matches jpegtran without any
    // edge trimming.
    const std::vector<uint8_t> source = SourceStream(kSamplings[2], 640, 480);
    for (bool optimize : {false, true}) {
        TJPEGImage document;
        document.ChangeSettings()->SetOptimizeCoding(optimize);
        document.LoadFromBytes(source);
        document.GetBitmap();
        document.ChangeSettings()->Profile().CompressionMode = cmLossless;
        document.Modifiers().AddModification(mtRotate, 1, 0, 0, false, false);
        TBitmap working = document.DecodedPicture();
        document.SetPictureToCompress(&working);
        ReplayModifications(document, working, {});
        EXPECT_FALSE(document.Modifiers().HasUnapplied());
        // Replaying the quarter turn swaps the working picture to 480×640 before the compression
        // runs.
        EXPECT_EQ(working.Width(), 480);
        EXPECT_EQ(working.Height(), 640);
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
        EXPECT_EQ(document.Data()->Width, 480);
        EXPECT_EQ(document.Data()->Height, 640);
        // Same density (96 per inch), no restart marks, no segments: the very bytes.
        EXPECT_EQ(document.Data()->Bytes, Jpegtran(source, optimize ? "-rotate 90 -optimize" : "-rotate 90"));
    }
}

TEST(LosslessMode, WithoutAnyJpegSourceTheRunFails)
{
    TJPEGImage document;
    TBitmap picture = MakePhoto(16, 16);
    document.SetPictureToCompress(&picture);
    // Only a bitmap is set and no JPEG stream was loaded, so lossless mode has no coefficients to
    // reuse and must report an error.
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    document.Compress();
    EXPECT_FALSE(document.HasData());
    EXPECT_FALSE(document.LastRun().Error.empty());
}

}  // namespace
}  // namespace lumbrisk
