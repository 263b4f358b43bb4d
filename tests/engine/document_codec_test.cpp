// The document's compression run and display decoding, end to end through the codec.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"
#include "engine/target_ratio.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

// Dereferences Data(), so callers assert HasData first.
TJPEGHeader HeaderOf(const TJPEGImage& document)
{
    return ReadJPEGHeader(document.Data()->Bytes);
}

// For an empty document, Compress neither throws nor produces data, and its bitmap stays empty.
TEST(DocumentCodec, NothingToCompressLeavesNoResultAndNoError)
{
    TJPEGImage document;
    EXPECT_NO_THROW(document.Compress());
    EXPECT_FALSE(document.HasData());
    EXPECT_TRUE(document.GetBitmap().Empty());
}

TEST(DocumentCodec, WrittenTablesFollowTheLevelsAndTheSamplingThePrecision)
{
    TBitmap picture = MakePhoto(40, 24);
    struct Case {
        uint8_t precision;
        TComponentSampling luma, chroma;
    };
    // Precision picks the sampling: 0 gives 2×2 luma with 1×1 chroma, 1 gives 1×1 everywhere, and
    // 2 gives 1×1 luma with 2×2 chroma. The tables stay those of the default quality 50 in every
    // case.
    for (const Case& c : {Case{0, {2, 2}, {1, 1}}, Case{1, {1, 1}, {1, 1}}, Case{2, {1, 1}, {2, 2}}}) {
        TJPEGImage document;
        document.SetPictureToCompress(&picture);
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.Precision = c.precision;
        document.ApplyProfile(profile);
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
        const TJPEGHeader header = HeaderOf(document);
        ASSERT_EQ(header.QuantTables.size(), 2u);
        EXPECT_EQ(header.QuantTables[0].Values[0], 20);  // luma at quality 50
        EXPECT_EQ(header.QuantTables[1].Values[3], 59);  // chroma at quality 50
        ASSERT_EQ(header.Sampling.size(), 3u);
        EXPECT_EQ(header.Sampling[0], c.luma);
        EXPECT_EQ(header.Sampling[1], c.chroma);
        EXPECT_EQ(header.Width, 40);
        EXPECT_EQ(header.Height, 24);
    }
}

TEST(DocumentCodec, BottomUpAndTopDownPicturesGiveTheSameFile)
{
    // The same seed fills both pictures with equal pixels; only the storage order of the rows
    // differs.
    TBitmap bottomUp = MakePhoto(37, 29, TRowOrder::BottomUp, 4);
    TBitmap topDown = MakePhoto(37, 29, TRowOrder::TopDown, 4);
    TJPEGImage first, second;
    first.SetPictureToCompress(&bottomUp);
    second.SetPictureToCompress(&topDown);
    first.Compress();
    second.Compress();
    ASSERT_TRUE(first.HasData());
    // Equal bytes show the encoder reads rows in picture order, whatever the storage order.
    EXPECT_EQ(first.Data()->Bytes, second.Data()->Bytes);
}

TEST(DocumentCodec, ALibraryErrorLeavesNoResultAndCompressReturns)
{
    TBitmap tooWide(65501, 1);  // beyond the largest JPEG dimension
    TJPEGImage document;
    document.SetPictureToCompress(&tooWide);
    // The library's failure is caught inside Compress and recorded in LastRun().Error instead of
    // escaping.
    EXPECT_NO_THROW(document.Compress());
    EXPECT_FALSE(document.HasData());
    EXPECT_FALSE(document.LastRun().Error.empty());
}

TEST(DocumentCodec, SavingWithoutDataCompressesFirst)
{
    TBitmap picture = MakePhoto(16, 16);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    // SaveToBytes runs a compression itself when the document has no data; FF D8 is the JPEG
    // start-of-image marker.
    const std::vector<uint8_t>& bytes = document.SaveToBytes();
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    // The WriteData output, read back with ReadData, restores the same JPEG bytes and the width.
    const std::vector<uint8_t> counted = document.WriteData();
    TJPEGImage reread;
    reread.ReadData(counted);
    EXPECT_EQ(reread.Data()->Bytes, bytes);
    EXPECT_EQ(reread.Width(), 16);
}

TEST(DocumentCodec, DecodingTakesTheStreamFacts)
{
    TBitmap picture = MakePhoto(100, 100);
    TJPEGImage writer;
    writer.SetPictureToCompress(&picture);
    // Unit 2 at 100 per centimetre must come back as unit 1 at 254 per inch, since 100 × 2.54 =
    // 254.
    writer.ChangeSettings()->SetDensity(2, 100, 100);  // per centimetre
    writer.ChangeSettings()->Profile().RestartInterval = 3;
    writer.ChangeSettings()->Profile().ProgressiveEncoding = true;
    writer.Compress();
    ASSERT_TRUE(writer.HasData());

    TJPEGImage reader;
    reader.LoadFromBytes(writer.Data()->Bytes);
    // Progressive coding, width, restart interval and density are all taken from the stream on
    // load or decode.
    EXPECT_TRUE(reader.Settings().Profile().ProgressiveEncoding);
    EXPECT_EQ(reader.Width(), 100);
    const TBitmap& decoded = reader.GetBitmap();
    EXPECT_EQ(decoded.Width(), 100);
    EXPECT_EQ(decoded.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(reader.Settings().DensityUnit(), 1);
    EXPECT_EQ(reader.Settings().XDensity(), 254);
    EXPECT_EQ(reader.Settings().YDensity(), 254);
    EXPECT_EQ(reader.Settings().Profile().RestartInterval, 3u);
    ASSERT_EQ(reader.SourceTables().size(), 2u);
    // The source luma table's first entry is 20, the quality-50 default also checked in the
    // precision test.
    EXPECT_EQ(reader.SourceTables()[0][0], 20);
}

TEST(DocumentCodec, GreyscaleOutputDecodesToAPalettePicture)
{
    TBitmap picture = MakePhoto(30, 20);
    TJPEGImage writer;
    writer.SetPictureToCompress(&picture);
    writer.ChangeSettings()->Profile().Grayscale = true;
    writer.Compress();
    ASSERT_TRUE(writer.HasData());
    // One component in the header and the Grayscale flag on the data both mark greyscale output.
    EXPECT_TRUE(writer.Data()->Grayscale);
    EXPECT_EQ(HeaderOf(writer).ComponentCount, 1);

    TJPEGImage reader;
    reader.LoadFromBytes(writer.Data()->Bytes);
    // A one-component stream decodes to an 8-bit palette bitmap, and the reader's profile reports
    // precision 0.
    EXPECT_EQ(reader.GetBitmap().PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_TRUE(reader.IsGreyscale());
    TJPEGProfile profile;
    reader.GetProfile(profile);
    EXPECT_EQ(profile.Precision, 0);
}

TEST(DocumentCodec, KeptSegmentsAndCommentsAreWrittenAgain)
{
    TBitmap picture = MakePhoto(16, 16);
    TJPEGImage writer;
    writer.SetPictureToCompress(&picture);
    // Slot 2 holds two APP2 payloads joined by the separator in the string; the writer splits them
    // into segments A and B.
    writer.Metadata()[2] = "A@@@VTX@@@B";
    writer.Metadata()[kCommentSlot] = "C1\r\nC2";
    // 0x10004 sets bit 2, matching slot 2, plus bit 16, the bit the default mask 65536 holds.
    writer.ChangeSettings()->Profile().KeepJPEGDataMask = 0x10004;
    writer.ChangeSettings()->Profile().Comments = "O";
    writer.Compress();
    ASSERT_TRUE(writer.HasData()) << writer.LastRun().Error;
    const TJPEGHeader header = HeaderOf(writer);
    ASSERT_EQ(header.Markers.size(), 4u);  // JFIF, two APP2, one COM
    EXPECT_EQ(header.Markers[1].Code, MarkerAPP0 + 2);
    EXPECT_EQ(header.Markers[1].Payload, std::vector<uint8_t>({'A'}));
    EXPECT_EQ(header.Markers[2].Payload, std::vector<uint8_t>({'B'}));
    EXPECT_EQ(header.Markers[3].Code, MarkerCOM);
    const std::string comment(header.Markers[3].Payload.begin(), header.Markers[3].Payload.end());
    // The profile's comment comes first, then the kept comment, joined by CRLF into one COM
    // segment.
    EXPECT_EQ(comment, "O\r\nC1\r\nC2");

    TJPEGImage reader;
    reader.LoadFromBytes(writer.Data()->Bytes);
    reader.GetBitmap();
    // On reading, the two APP2 segments are joined back into the same slot string.
    EXPECT_EQ(reader.Metadata()[2], "A@@@VTX@@@B");
    EXPECT_EQ(reader.Metadata()[kCommentSlot], "O\r\nC1\r\nC2");
}

// With the default quality 50, Original on a 100×100 non-JPEG picture still writes 1×1 sampling
// and quality-96 tables.
TEST(DocumentCodec, OriginalModeOnASmallPictureUsesHighPrecisionAndQualityNinetySix)
{
    TBitmap picture = MakePhoto(100, 100);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
    document.Compress();
    ASSERT_TRUE(document.HasData());
    const TJPEGHeader header = HeaderOf(document);
    EXPECT_EQ(header.Sampling[0], (TComponentSampling{1, 1}));
    EXPECT_EQ(header.Sampling[1], (TComponentSampling{1, 1}));
    EXPECT_EQ(header.QuantTables[0].Values[0], BuildQuantTable(TComponentKind::Luma, {}, 96, false)[0]);
}

TEST(DocumentCodec, ACancelledRunKeepsThePreviousResult)
{
    class TCancelOnStart : public TDocumentProgressObserver {
    public:
        explicit TCancelOnStart(TCancellationFlag& flag) : Flag_(flag) {}
        // Requests cancellation as soon as the run reports that it is starting.
        void OnDocumentProgress(TJPEGImage&, TProgressStage stage, int) override
        {
            if (stage == TProgressStage::Starting)
                Flag_.Request();
        }

    private:
        TCancellationFlag& Flag_;
    };
    TBitmap picture = MakePhoto(256, 256);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.Compress();
    // Keeps a copy of the first result to compare against after the cancelled run.
    const std::vector<uint8_t> before = document.Data()->Bytes;

    TCancellationFlag flag;
    TCancelOnStart observer(flag);
    document.SetCancellation(&flag);
    document.SetProgressObserver(&observer);
    // A changed quality gives the second run different settings to compress.
    document.ChangeSettings()->Profile().LumQuality = 90;
    // Compress throws ECancelled out to the caller, unlike the library error above, and the
    // earlier bytes stay in place.
    EXPECT_THROW(document.Compress(), ECancelled);
    EXPECT_EQ(document.Data()->Bytes, before);
}

TEST(DocumentCodec, RatioKeptWithoutATargetIsRoundedForDisplay)
{
    struct Case {
        long double ratio;
        float shown;
    };
    // For example, 23.4 shows as 25, 55 and 63 as 60, 3.6 as 4, 7.5 as 8 but 8.5 as 10, and 0.2 is
    // raised to 1.
    for (const Case& c :
         {Case{23.4L, 25}, Case{63, 60}, Case{3.6L, 4}, Case{0.2L, 1}, Case{7.5L, 8}, Case{8.5L, 10}, Case{55, 60}})
        EXPECT_EQ(DisplayRatio(c.ratio), c.shown) << static_cast<double>(c.ratio);
}

}  // namespace
}  // namespace lumbrisk
