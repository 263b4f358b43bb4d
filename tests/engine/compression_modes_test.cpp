// The compression modes: when Lossless falls back to Original and what is reported, and what
// Original takes from its source.
#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/compression_modes.h"
#include "engine/jpeg_image.h"
#include "engine/quant_tables.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

// A document opened from a JPEG stream (source tables known) in the given mode.
void OpenJPEG(TJPEGImage& document, TComponentSampling luma, TComponentSampling chroma, int32_t size = 32)
{
    // Uses the default bottom-up row order and seed 1, so every call gives the same picture.
    TBitmap picture = MakePhoto(size, size);
    // Encoding with a luma table at quality 90 and a chroma table at quality 30 gives the document
    // source tables that differ from the quality-50 defaults.
    document.LoadFromBytes(codec_test::OurEncode(
        picture, codec_test::SettingsFor(picture, luma, chroma),
        codec_test::OptionsWith(codec_test::ScaledTable(false, 90), codec_test::ScaledTable(true, 30))));
    // GetBitmap decodes the loaded stream, so the document holds its picture before the caller
    // changes settings.
    document.GetBitmap();
}

// A bitmap-assigned document has no JPEG source, so Lossless drops to Original. MakeModeMessage
// takes the reasons by reference, returns the source-format text for them and clears the variable
// to 0.
TEST(CompressionModes, LosslessOnANonJpegSourceBecomesOriginalWithTheFirstText)
{
    TJPEGImage document;
    document.AssignBitmap(MakePhoto(20, 20));
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    NormalizeCompressionMode(document);
    EXPECT_EQ(document.Settings().Profile().CompressionMode, cmOriginal);
    uint8_t reasons = document.ModeChangeReasons();
    EXPECT_EQ(MakeModeMessage(reasons),
              "The compression mode set with the profile cannot be applied for this source image format.");
    EXPECT_EQ(reasons, 0);
}

TEST(CompressionModes, ReasonsByTheModificationsPresent)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint8_t, bool>> items;
        uint8_t mode;
        uint8_t reasons;
    };
    // Rotations alone, applied or pending, keep Lossless with no reason. Any other kind forces
    // Original: an applied one adds mrSourceModified and a pending one adds
    // mrModificationsDropped. A pending rotation beside a pending saturation adds nothing more.
    const Case cases[] = {
        {"only rotations", {{mtRotate, false}}, cmLossless, 0},
        {"applied rotation", {{mtRotate, true}}, cmLossless, 0},
        {"applied brightness, pending contrast",
         {{mtBrightness, true}, {mtContrast, false}},
         cmOriginal,
         mrSourceModified | mrModificationsDropped},
        {"pending saturation", {{mtSaturation, false}, {mtRotate, false}}, cmOriginal, mrModificationsDropped},
        {"applied resize", {{mtResize, true}}, cmOriginal, mrSourceModified},
    };
    for (const Case& c : cases) {
        TJPEGImage document;
        // Every case starts from a fresh JPEG source with 2×2 luma and 1×1 chroma sampling.
        OpenJPEG(document, {2, 2}, {1, 1});
        document.ChangeSettings()->Profile().CompressionMode = cmLossless;
        for (const auto& [kind, applied] : c.items)
            document.Modifiers().AddModification(kind, 10, 0, 0, applied, false);
        NormalizeCompressionMode(document);
        EXPECT_EQ(document.Settings().Profile().CompressionMode, c.mode) << c.name;
        EXPECT_EQ(document.ModeChangeReasons(), c.reasons) << c.name;
    }
}

TEST(CompressionModes, MessageJoinsTheTextsInBitOrderAndTheBatchGetsThemAsLines)
{
    TJPEGImage document;
    OpenJPEG(document, {2, 2}, {1, 1});
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    document.Modifiers().AddModification(mtContrast, 20, 0, 0, false, false);
    document.Modifiers().AddModification(mtBrightness, 20, 0, 0, true, false);
    document.AddModeChangeReason(mrSourceFormat);  // a stale reason from an earlier file
    // The batch form reports the pending contrast and the applied brightness as one line per
    // reason, in bit order. The stale source-format reason is not among them, and the document's
    // reasons end at 0.
    const std::vector<std::string> lines = NormalizeCompressionModeForBatch(document);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], kModeChangeTexts[1]);
    EXPECT_EQ(lines[1], kModeChangeTexts[2]);
    EXPECT_EQ(document.ModeChangeReasons(), 0);

    // Several bits are joined with CRLF in bit order, and the variable is cleared as before.
    uint8_t reasons = mrSourceModified | mrModificationsDropped;
    EXPECT_EQ(MakeModeMessage(reasons),
              "The compression mode set with the profile cannot be applied because the source image has been "
              "modified.\r\nSome picture modifications requested by the set profile cannot be applied because the "
              "current compression mode does not allow them.");
    EXPECT_EQ(reasons, 0);
}

// Free and Original stay as set even with an applied brightness, and no reason is recorded.
TEST(CompressionModes, OtherModesAreNeverChanged)
{
    for (uint8_t mode : {cmFree, cmOriginal}) {
        TJPEGImage document;
        document.AssignBitmap(MakePhoto(8, 8));
        document.ChangeSettings()->Profile().CompressionMode = mode;
        document.Modifiers().AddModification(mtBrightness, 5, 0, 0, true, false);
        NormalizeCompressionMode(document);
        EXPECT_EQ(document.Settings().Profile().CompressionMode, mode);
        EXPECT_EQ(document.ModeChangeReasons(), 0);
    }
}

TEST(OriginalMode, JpegSourceKeepsItsSamplingAndTablesWhateverTheParametersSay)
{
    // The editor's pair: the source document as opened and the result document made from it.
    TJPEGImage source;
    // The source is 40×40 with 1×1 sampling on all three components.
    OpenJPEG(source, {1, 1}, {1, 1}, 40);
    const TJPEGHeader sourceHeader = ReadJPEGHeader(source.Data()->Bytes);
    TJPEGImage document;
    // The result document starts from the decoded source picture, is linked to the source and
    // takes its properties.
    document.AssignBitmap(source.DecodedPicture());
    document.LinkSource(&source);
    document.CopySourceProperties(source, true);
    TJPEGProfile profile;
    document.GetProfile(profile);
    profile.Precision = 2;  // Low, taken while the mode is still Free
    profile.LumQuality = profile.ChromQuality = 10;
    document.ApplyProfile(profile);
    // This assertion proves the profile changed the sampling, so a 1×1 chroma below can only come
    // from the source.
    ASSERT_EQ(document.Settings().Sampling()[1], (TSamplingFactors{2, 2}));
    // Switching to Original only now means Compress must override both the 2×2 chroma and the
    // quality-10 tables.
    document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
    const TJPEGHeader result = ReadJPEGHeader(document.Data()->Bytes);
    ASSERT_EQ(result.Sampling.size(), 3u);
    EXPECT_EQ(result.Sampling[0], (TComponentSampling{1, 1}));
    EXPECT_EQ(result.Sampling[1], (TComponentSampling{1, 1}));
    ASSERT_EQ(result.QuantTables.size(), sourceHeader.QuantTables.size());
    // Each table must equal the source's, entry for entry.
    for (size_t t = 0; t < sourceHeader.QuantTables.size(); ++t)
        EXPECT_EQ(result.QuantTables[t].Values, sourceHeader.QuantTables[t].Values);
}

// Without a JPEG source, Original ignores the quality 20 set here: the output has 1×1 sampling on
// luma and chroma and tables built for quality 96.
TEST(OriginalMode, SmallNonJpegPictureUsesHighPrecisionAndQuality96)
{
    TBitmap picture = MakePhoto(100, 100);
    TJPEGImage document;
    document.SetPictureToCompress(&picture);
    document.ChangeSettings()->Profile().CompressionMode = cmOriginal;
    document.ChangeSettings()->Profile().LumQuality = 20;
    document.ChangeSettings()->Profile().ChromQuality = 20;
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
    const TJPEGHeader result = ReadJPEGHeader(document.Data()->Bytes);
    EXPECT_EQ(result.Sampling[0], (TComponentSampling{1, 1}));
    EXPECT_EQ(result.Sampling[1], (TComponentSampling{1, 1}));
    const TQuantTable luma = BuildQuantTable(TComponentKind::Luma, {}, 96, false);
    const TQuantTable chroma = BuildQuantTable(TComponentKind::Chroma, {}, 96, false);
    ASSERT_EQ(result.QuantTables.size(), 2u);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(result.QuantTables[0].Values[k], luma[k]) << k;
        EXPECT_EQ(result.QuantTables[1].Values[k], chroma[k]) << k;
    }
}

}  // namespace
}  // namespace lumbrisk
