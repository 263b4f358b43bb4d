// EXIF through Exiv2: orientation rules, reading and rewriting payloads, and the document's
// use of them when a stream is opened and when a result is written.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec_test_support.h"
#include "engine/exif_document.h"
#include "engine/exif_orientation.h"
#include "engine/exif_payload.h"
#include "engine/jpeg_image.h"
#include "exif_test_support.h"
#include "imaging/pixel_helpers.h"
#include "imaging/rotate_bitmap.h"

using namespace std::string_literals;

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;
using exif_test::CameraPayload;
using exif_test::Segment;
using exif_test::TagValues;

TEST(ExifOrientation, CodeOfEachTagValue)
{
    // Tag 1 maps to code 0, tags 2–4 to 1, 5–7 to 2 and 8 to 3. Any other value, including 0, 9,
    // negative values and 65535, falls back to code 0.
    const std::pair<int64_t, uint8_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1},  {5, 2},
                                                 {6, 2}, {7, 2}, {8, 3}, {9, 0}, {-1, 0}, {65535, 0}};
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(OrientationCodeOfTag(tag), code) << "tag " << tag;
    // The rotation for each code is not the code itself: 1 maps to 3, 2 to 1, 3 to 2, and 0 to 0.
    EXPECT_EQ(RotationForOrientationCode(0), 0);
    EXPECT_EQ(RotationForOrientationCode(1), 3);
    EXPECT_EQ(RotationForOrientationCode(2), 1);
    EXPECT_EQ(RotationForOrientationCode(3), 2);
}

TEST(ExifOrientation, TagWrittenByRotationAndRemainingCode)
{
    // Indexed as [rotation][code]. For example, rotation 0 with code 2 writes 6, and rotation 1
    // with code 0 writes 8, the case the document test below relies on.
    const uint16_t expected[4][4] = {{1, 3, 6, 8}, {8, 6, 1, 3}, {6, 8, 3, 1}, {3, 1, 8, 6}};
    for (int rotation = 0; rotation < 4; ++rotation)
        for (uint8_t code = 0; code < 4; ++code)
            EXPECT_EQ(OrientationTagToWrite(rotation, code), expected[rotation][code]) << rotation << "/" << int(code);
}

TEST(ExifPayload, ReadsResolutionUnitAndOrientation)
{
    TEXIFFacts facts;
    // The camera payload holds ResolutionUnit, both resolutions at 300 and Orientation 6, which
    // reads as code 2.
    ASSERT_TRUE(ReadEXIFFacts(CameraPayload(6), facts, nullptr));
    EXPECT_EQ(facts.DensityUnit, 1);
    EXPECT_EQ(facts.XDensity, 300);
    EXPECT_EQ(facts.YDensity, 300);
    EXPECT_EQ(facts.OrientationCode, 2);

    Exiv2::ExifData data;
    data["Exif.Image.XResolution"] = Exiv2::URational(725, 10);  // 72.5 → 72, halves to even
    // ResolutionUnit 3 reads back as DensityUnit 2. The update test below writes DensityUnit 1 as
    // ResolutionUnit 2, so the stored unit is one below the EXIF value.
    data["Exif.Image.ResolutionUnit"] = uint16_t{3};
    // Every field starts non-default, so the test can see which fields a read overwrites and which
    // it keeps.
    TEXIFFacts partial{1, 96, 97, 3};
    ASSERT_TRUE(ReadEXIFFacts(exif_test::MakePayload(data), partial, nullptr));
    EXPECT_EQ(partial.DensityUnit, 2);
    EXPECT_EQ(partial.XDensity, 72);
    EXPECT_EQ(partial.YDensity, 97);        // no tag: kept
    EXPECT_EQ(partial.OrientationCode, 0);  // no tag: upright
}

TEST(ExifPayload, MalformedPayloadsChangeNothingAndStayOffStandardError)
{
    std::string garbage = CameraPayload(6);
    // Every seventh byte from offset 10 is flipped, leaving the first ten bytes intact while
    // breaking the structures behind them.
    for (size_t i = 10; i < garbage.size(); i += 7)
        garbage[i] = static_cast<char>(garbage[i] ^ 0x5A);
    // The cases run from empty and bare headers to truncated or broken TIFF headers, plus the
    // corrupted payload and one cut after 60 bytes.
    const std::string cases[] = {"",
                                 "Exif",
                                 std::string("Exif\0\0", 6),
                                 std::string("Exif\0\0MM\0*\0\0\0\x08", 14),
                                 std::string("Exif\0\0II*\0\xff\xff\xff\x7f", 14),
                                 garbage,
                                 CameraPayload(6).substr(0, 60)};
    TWarningList log;
    for (const std::string& payload : cases) {
        // Standard error is captured around all three readers; each must route any diagnostics to
        // the list and print nothing.
        testing::internal::CaptureStderr();
        TEXIFFacts facts{1, 11, 12, 3};
        const bool read = ReadEXIFFacts(payload, facts, &log);
        const auto updated = FitEXIFPayload(payload, TEXIFUpdate{}, &log);
        (void)ListEXIFPayloadTags(payload, &log);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Facts are checked only when the read reports failure; a failed read must leave them at
        // their starting values.
        if (!read) {
            EXPECT_EQ(facts.XDensity, 11);
            EXPECT_EQ(facts.OrientationCode, 3);
        }
        // A fit may still succeed on some of these inputs, but its payload must never exceed one
        // segment.
        if (updated) {
            EXPECT_LE(updated->Payload.size(), kMaxSegmentPayload);
        }
    }
    // Exiv2 complains about the broken structures; its lines land in the list instead.
    EXPECT_FALSE(log.Empty());
}

TEST(ExifPayload, UpdateSetsItsTagsAndKeepsEveryOtherOne)
{
    // Both byte orders are run, so rewriting must preserve either layout.
    for (Exiv2::ByteOrder order : {Exiv2::littleEndian, Exiv2::bigEndian}) {
        const std::string source = CameraPayload(6, order);
        TEXIFUpdate update;
        update.DensityUnit = 1;
        update.XDensity = 96;
        update.YDensity = 72;
        update.Width = 640;
        update.Height = 480;
        update.Orientation = 1;
        const auto fitted = FitEXIFPayload(source, update, nullptr);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->How, TEXIFFit::Updated);
        auto before = TagValues(source);
        auto after = TagValues(fitted->Payload);
        // DensityUnit 1 is written as ResolutionUnit 2. Width and height go into both the Image
        // tags and the Photo pixel-dimension tags.
        EXPECT_EQ(after["Exif.Image.ResolutionUnit"], "2");
        EXPECT_EQ(after["Exif.Image.XResolution"], "96/1");
        EXPECT_EQ(after["Exif.Image.YResolution"], "72/1");
        EXPECT_EQ(after["Exif.Image.ImageWidth"], "640");
        EXPECT_EQ(after["Exif.Image.ImageLength"], "480");
        EXPECT_EQ(after["Exif.Photo.PixelXDimension"], "640");
        EXPECT_EQ(after["Exif.Photo.PixelYDimension"], "480");
        EXPECT_EQ(after["Exif.Image.Orientation"], "1");
        for (const char* key : {"Exif.Image.ResolutionUnit", "Exif.Image.XResolution", "Exif.Image.YResolution",
                                "Exif.Image.ImageWidth", "Exif.Image.ImageLength", "Exif.Photo.PixelXDimension",
                                "Exif.Photo.PixelYDimension", "Exif.Image.Orientation"}) {
            before.erase(key);
            after.erase(key);
        }
        // The thumbnail's offset may move; its bytes may not.
        before.erase("Exif.Thumbnail.JPEGInterchangeFormat");
        after.erase("Exif.Thumbnail.JPEGInterchangeFormat");
        // ExifTag is the pointer to the Exif sub-directory, which may also move when the
        // directories are rewritten.
        before.erase("Exif.Image.ExifTag");
        after.erase("Exif.Image.ExifTag");
        EXPECT_EQ(after, before);
        // Guards that the equality above really covered the maker note and did not compare two
        // empty sets.
        EXPECT_TRUE(before.count("Exif.Photo.MakerNote"));
        EXPECT_EQ(exif_test::Thumbnail(fitted->Payload), exif_test::Thumbnail(source));
        EXPECT_FALSE(exif_test::Thumbnail(source).empty());
    }
}

// A payload filling a segment to within 10 bytes: the two size tags an update adds no longer fit.
constexpr size_t kNearlyFull = kMaxSegmentPayload - 10;

// The payload with its first directory's Orientation entry turned from SHORT into LONG (same
// value: the field's upper bytes are zero), a form that cannot be set in place.
std::string WithLongOrientation(std::string payload)
{
    // In little-endian order, bytes 0–1 are the tag and bytes 2–3 the type. Writing 4 at offset 2
    // changes the type while the count and value stay.
    const std::string shortEntry("\x12\x01\x03\x00\x01\x00\x00\x00", 8);  // little-endian
    const size_t entry = payload.find(shortEntry);
    EXPECT_NE(entry, std::string::npos);
    payload[entry + 2] = 4;
    return payload;
}

TEST(ExifPayload, RewriteThatDoesNotFitFallsBackStepByStep)
{
    struct Case {
        const char* name;
        std::string payload;
        uint16_t orientation;
        TEXIFFit how;
    };
    // Expected outcomes: a payload with a thumbnail drops it to make room for the size tags.
    // Without a thumbnail, only the orientation is set in place. A LONG orientation cannot be set
    // in place, so it is left out, and a cut first directory drops the whole payload.
    const Case cases[] = {
        {"thumbnail", exif_test::LargeCameraPayload(6, kNearlyFull, true), 1, TEXIFFit::ThumbnailDropped},
        {"size update only", exif_test::LargeCameraPayload(1, kNearlyFull, true), 1, TEXIFFit::ThumbnailDropped},
        {"no thumbnail", exif_test::LargeCameraPayload(6, kNearlyFull, false), 1, TEXIFFit::OrientationOnly},
        {"user turn", exif_test::LargeCameraPayload(1, kNearlyFull, false), 8, TEXIFFit::OrientationOnly},
        {"LONG orientation", WithLongOrientation(exif_test::LargeCameraPayload(6, kNearlyFull, false)), 1,
         TEXIFFit::WithoutOrientation},
        {"cut first directory", exif_test::PayloadWithCutFirstDirectory(6, kNearlyFull), 1, TEXIFFit::Dropped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each payload is one or zero bytes short of kNearlyFull, so the added size tags cannot
        // fit.
        ASSERT_GE(c.payload.size(), kNearlyFull - 1);
        ASSERT_LE(c.payload.size(), kNearlyFull);
        auto before = TagValues(c.payload);
        ASSERT_TRUE(before.count("Exif.Image.Orientation"));
        TEXIFUpdate update;
        update.Width = 32;
        update.Height = 48;
        update.Orientation = c.orientation;
        TWarningList log;
        const auto fitted = FitEXIFPayload(c.payload, update, &log);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->How, c.how);
        EXPECT_LE(fitted->Payload.size(), kMaxSegmentPayload);
        // A dropped payload is empty, so there are no tags left to compare.
        if (c.how == TEXIFFit::Dropped) {
            EXPECT_TRUE(fitted->Payload.empty());
            continue;
        }
        auto after = TagValues(fitted->Payload);
        EXPECT_EQ(after.count("Exif.Photo.MakerNote"), 1u);
        if (c.how == TEXIFFit::WithoutOrientation)
            EXPECT_EQ(after.count("Exif.Image.Orientation"), 0u);
        else
            EXPECT_EQ(after.at("Exif.Image.Orientation"), std::to_string(c.orientation));
        if (c.how == TEXIFFit::ThumbnailDropped) {
            EXPECT_TRUE(exif_test::Thumbnail(fitted->Payload).empty());
            EXPECT_EQ(after.at("Exif.Photo.PixelXDimension"), "32");
            EXPECT_EQ(after.at("Exif.Image.ImageLength"), "48");
        } else {
            // Kept as it was, but for the orientation.
            EXPECT_EQ(fitted->Payload.size(), c.payload.size());
            EXPECT_EQ(exif_test::Thumbnail(fitted->Payload), exif_test::Thumbnail(c.payload));
            before.erase("Exif.Image.Orientation");
            after.erase("Exif.Image.Orientation");
            EXPECT_EQ(after, before);
        }
    }
}

// A document opened from a stream, decoded once.
void Open(TJPEGImage& document, const std::vector<uint8_t>& bytes)
{
    document.LoadFromBytes(bytes);
    // Each test inspects the document only after this decode has run.
    document.GetBitmap();
}

TEST(DocumentExif, ResolutionOfTheExifSegmentStandsOverTheJfifDensity)
{
    TBitmap picture = MakePhoto(32, 32);
    const auto bytes = exif_test::JPEGWithSegments(picture, {Segment(MarkerAPP0 + 1, CameraPayload(1))}, true);
    TJPEGImage document;
    Open(document, bytes);
    // The settings take the 300-per-inch values of the EXIF segment rather than the JFIF density.
    EXPECT_EQ(document.Settings().DensityUnit(), 1);
    EXPECT_EQ(document.Settings().XDensity(), 300);
    EXPECT_EQ(document.Settings().YDensity(), 300);
    // The tag list holds one entry per tag in the payload, with Make first.
    ASSERT_EQ(ListEXIFTags(document).size(), TagValues(CameraPayload(1)).size());
    EXPECT_EQ(ListEXIFTags(document)[0].Name, "Make");
}

TEST(DocumentExif, JfifDensityPerCentimetreIsTakenPerInch)
{
    TBitmap picture = MakePhoto(16, 16);
    TEncodeOptions options =
        codec_test::OptionsWith(codec_test::ScaledTable(false, 80), codec_test::ScaledTable(true, 80));
    options.Stream.DensityUnit = 2;
    options.Stream.XDensity = 72;
    options.Stream.YDensity = 72;
    TJPEGImage document;
    Open(document, codec_test::OurEncode(picture, codec_test::SettingsFor(picture, {2, 2}, {1, 1}), options));
    EXPECT_EQ(document.Settings().DensityUnit(), 1);
    // 72 per centimetre times 2.54 is 182.88, which rounds to 183 per inch, with the unit becoming
    // 1.
    EXPECT_EQ(document.Settings().XDensity(), 183);
    EXPECT_EQ(document.Settings().YDensity(), 183);
}

TEST(DocumentExif, KeepMaskChoosesBetweenJfifAndTheExifSegment)
{
    TBitmap picture = MakePhoto(24, 16);
    const auto bytes = exif_test::JPEGWithSegments(picture, {Segment(MarkerAPP0 + 1, CameraPayload(1))});
    // The default mask yields JFIF and no APP1; adding bit 2 keeps the EXIF segment, and then no
    // JFIF is written.
    for (uint32_t mask : {kDefaultKeepJPEGDataMask, kDefaultKeepJPEGDataMask | 2u}) {
        TJPEGImage document;
        Open(document, bytes);
        document.ChangeSettings()->Profile().KeepJPEGDataMask = mask;
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
        const TJPEGHeader header = ReadJPEGHeader(document.Data()->Bytes);
        const bool keepsExif = (mask & 2u) != 0;
        EXPECT_EQ(header.HasJFIF, !keepsExif);
        const auto app1 = std::count_if(header.Markers.begin(), header.Markers.end(),
                                        [](const TMarkerSegment& m) { return m.Code == MarkerAPP0 + 1; });
        EXPECT_EQ(app1, keepsExif ? 1 : 0);
    }
}

TEST(DocumentExif, CameraExifSurvivesAReEncodeWithOnlyItsOwnTagsUpdated)
{
    TBitmap picture = MakePhoto(40, 30);
    const std::string source = CameraPayload(1, Exiv2::bigEndian);
    // The XMP segment is a second APP1 that must pass through byte for byte after the rewritten
    // EXIF.
    const std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s;
    const auto bytes =
        exif_test::JPEGWithSegments(picture, {Segment(MarkerAPP0 + 1, source), Segment(MarkerAPP0 + 1, xmp)});
    TJPEGImage document;
    Open(document, bytes);
    document.ChangeSettings()->Profile().KeepJPEGDataMask = kDefaultKeepJPEGDataMask | 2u;
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
    const TJPEGHeader header = ReadJPEGHeader(document.Data()->Bytes);
    // Exactly two markers are expected: the rewritten EXIF first, then the XMP segment.
    ASSERT_EQ(header.Markers.size(), 2u);
    const std::string written(header.Markers[0].Payload.begin(), header.Markers[0].Payload.end());
    EXPECT_EQ(std::string(header.Markers[1].Payload.begin(), header.Markers[1].Payload.end()), xmp);
    auto before = TagValues(source);
    auto after = TagValues(written);
    EXPECT_EQ(after["Exif.Photo.PixelXDimension"], "40");
    EXPECT_EQ(after["Exif.Photo.PixelYDimension"], "30");
    // Resolution keeps the source's 300/1, because the document read it from this same payload.
    EXPECT_EQ(after["Exif.Image.XResolution"], "300/1");
    EXPECT_EQ(after["Exif.Image.Orientation"], "1");
    for (auto* tags : {&before, &after})
        for (const char* key : {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension", "Exif.Image.ImageWidth",
                                "Exif.Image.ImageLength", "Exif.Thumbnail.JPEGInterchangeFormat", "Exif.Image.ExifTag"})
            tags->erase(key);
    EXPECT_EQ(after, before);
    EXPECT_EQ(exif_test::Thumbnail(written), exif_test::Thumbnail(source));
}

TEST(DocumentExif, AutoRotateTurnsOrientationSixUprightAndWritesOrientationOne)
{
    TBitmap picture = MakePhoto(48, 32, TRowOrder::BottomUp, 5);
    const auto bytes = exif_test::JPEGWithSegments(picture, {Segment(MarkerAPP0 + 1, CameraPayload(6))});

    TJPEGImage asStored;
    Open(asStored, bytes);
    // Without auto-rotation, Orientation 6 is only recorded as code 2, and the picture stays 48
    // wide.
    EXPECT_EQ(asStored.Settings().OrientationCode(), 2);
    TBitmap stored = ConvertTo24Bit(asStored.DecodedPicture());
    EXPECT_EQ(stored.Width(), 48);

    TJPEGImage turned;
    // Set before Open, so auto-rotation is already in effect while the stream is loaded.
    turned.ChangeSettings()->Profile().DoAutoRotate = true;
    Open(turned, bytes);
    // After the turn the code is 0 and the picture is 32 by 48.
    EXPECT_EQ(turned.Settings().OrientationCode(), 0);
    const TBitmap& upright = turned.DecodedPicture();
    ASSERT_EQ(upright.Width(), 32);
    ASSERT_EQ(upright.Height(), 48);
    // The lossless turn and a pixel turn of the decoded picture agree up to IDCT rounding.
    const TBitmap expected = RotateBitmap(ViewOf(stored), rcClockwise);
    int worst = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 32 * 3; ++x)
            worst = std::max(worst, std::abs(int(upright.ScanLine(y)[x]) - int(expected.ScanLine(y)[x])));
    EXPECT_LE(worst, 4);

    turned.ChangeSettings()->Profile().KeepJPEGDataMask = kDefaultKeepJPEGDataMask | 2u;
    turned.Compress();
    ASSERT_TRUE(turned.HasData()) << turned.LastRun().Error;
    const TJPEGHeader header = ReadJPEGHeader(turned.Data()->Bytes);
    const auto exif = std::find_if(header.Markers.begin(), header.Markers.end(),
                                   [](const TMarkerSegment& m) { return m.Code == MarkerAPP0 + 1; });
    ASSERT_NE(exif, header.Markers.end());
    const auto tags = TagValues({exif->Payload.begin(), exif->Payload.end()});
    // The written EXIF agrees with the turned pixels: orientation 1 and a width of 32.
    EXPECT_EQ(tags.at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(tags.at("Exif.Photo.PixelXDimension"), "32");

    // A clockwise turn made by the user on an upright picture is written as orientation 8.
    turned.Modifiers().AddModification(mtRotate, 1, 0, 0, true, false);
    turned.Compress();
    const TJPEGHeader again = ReadJPEGHeader(turned.Data()->Bytes);
    const auto exifAgain = std::find_if(again.Markers.begin(), again.Markers.end(),
                                        [](const TMarkerSegment& m) { return m.Code == MarkerAPP0 + 1; });
    ASSERT_NE(exifAgain, again.Markers.end());
    EXPECT_EQ(TagValues({exifAgain->Payload.begin(), exifAgain->Payload.end()}).at("Exif.Image.Orientation"), "8");
}

TEST(DocumentExif, AutoRotateKeepsOnlyTheFirstOfTwoExifSegments)
{
    // Both state Orientation 6; the turned result may state it nowhere.
    TBitmap picture = MakePhoto(48, 32, TRowOrder::BottomUp, 5);
    // The source has two EXIF segments, in little-endian and big-endian order, with an XMP packet
    // between them.
    const auto bytes = exif_test::JPEGWithSegments(
        picture, {Segment(MarkerAPP0 + 1, CameraPayload(6)), Segment(MarkerAPP0 + 1, "XMP packet"),
                  Segment(MarkerAPP0 + 1, CameraPayload(6, Exiv2::bigEndian))});
    TJPEGImage document;
    document.ChangeSettings()->Profile().DoAutoRotate = true;
    Open(document, bytes);
    ASSERT_EQ(document.Settings().OrientationCode(), 0);
    document.ChangeSettings()->Profile().KeepJPEGDataMask = kDefaultKeepJPEGDataMask | 2u;
    document.Compress();
    ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
    EXPECT_TRUE(document.Warnings().Contains("The source has more than one EXIF block; only the first was kept"));

    std::vector<std::string> app1;
    for (const TMarkerSegment& marker : ReadJPEGHeader(document.Data()->Bytes).Markers)
        if (marker.Code == MarkerAPP0 + 1)
            app1.emplace_back(marker.Payload.begin(), marker.Payload.end());
    // The second EXIF segment is left out, leaving the rewritten first one and the XMP packet in
    // their original order.
    ASSERT_EQ(app1.size(), 2u);
    EXPECT_EQ(TagValues(app1[0]).at("Exif.Image.Orientation"), "1");
    EXPECT_EQ(app1[1], "XMP packet");
}

// The mean absolute difference of two pictures of equal size, over all samples.
double MeanDifference(const TBitmap& first, const TBitmap& second)
{
    EXPECT_EQ(first.Width(), second.Width());
    EXPECT_EQ(first.Height(), second.Height());
    // Sums absolute sample differences over all three channels and divides by 3·width·height.
    int64_t sum = 0;
    for (int32_t y = 0; y < first.Height(); ++y)
        for (int32_t x = 0; x < first.Width() * 3; ++x)
            sum += std::abs(int(first.ScanLine(y)[x]) - int(second.ScanLine(y)[x]));
    return static_cast<double>(sum) / (3.0 * first.Width() * first.Height());
}

TEST(DocumentExif, AutoRotateWithAFullExifSegmentWritesAnOrientationThatAgreesWithThePixels)
{
    struct Case {
        const char* name;
        std::string payload;
        std::string warning;
        bool keepsExif;
    };
    const std::string lead = "The EXIF block could not be rewritten within one segment";
    // Each nearly full payload forces one fallback, and the warning names it. When the whole block
    // is left out, JFIF is written instead.
    const Case cases[] = {
        {"thumbnail", exif_test::LargeCameraPayload(6, kNearlyFull, true), lead + "; its thumbnail was dropped", true},
        {"no thumbnail", exif_test::LargeCameraPayload(6, kNearlyFull, false),
         lead + "; only its orientation was brought up to date", true},
        {"cut first directory", exif_test::PayloadWithCutFirstDirectory(6, kNearlyFull), lead + " and was left out",
         false},
    };
    TBitmap picture = MakePhoto(48, 32, TRowOrder::BottomUp, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = exif_test::JPEGWithSegments(
            picture, {Segment(MarkerAPP0 + 1, c.payload), Segment(MarkerAPP0 + 1, "XMP packet")});
        TJPEGImage asStored;
        Open(asStored, bytes);
        ASSERT_EQ(asStored.Settings().OrientationCode(), 2);
        TBitmap stored = ConvertTo24Bit(asStored.DecodedPicture());
        // The reference is the stored picture turned clockwise by pixels.
        const TBitmap upright = RotateBitmap(ViewOf(stored), rcClockwise);

        TJPEGImage document;
        document.ChangeSettings()->Profile().DoAutoRotate = true;
        Open(document, bytes);
        document.ChangeSettings()->Profile().KeepJPEGDataMask = kDefaultKeepJPEGDataMask | 2u;
        // Each run starts from the source's payload and says what it gave up.
        document.Compress();
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;
        EXPECT_TRUE(document.Warnings().Contains(c.warning));
        // The document still holds the source APP1 payloads, joined by kSegmentSeparator, so
        // compressing never alters the stored source.
        EXPECT_TRUE(document.Metadata()[1] == c.payload + std::string(kSegmentSeparator) + "XMP packet");

        const TJPEGHeader header = ReadJPEGHeader(document.Data()->Bytes);
        std::vector<std::string> app1;
        for (const TMarkerSegment& marker : header.Markers)
            if (marker.Code == MarkerAPP0 + 1)
                app1.emplace_back(marker.Payload.begin(), marker.Payload.end());
        ASSERT_EQ(app1.size(), c.keepsExif ? 2u : 1u);
        EXPECT_EQ(app1.back(), "XMP packet");
        EXPECT_EQ(header.HasJFIF, !c.keepsExif);
        if (c.keepsExif) {
            EXPECT_EQ(TagValues(app1.front()).at("Exif.Image.Orientation"), "1");
        }

        TJPEGImage written;
        Open(written, document.Data()->Bytes);
        // Reopening the result must give code 0, or a reader would turn the already upright pixels
        // again.
        EXPECT_EQ(written.Settings().OrientationCode(), 0);
        const TBitmap result = ConvertTo24Bit(written.DecodedPicture());
        ASSERT_EQ(result.Width(), 32);
        ASSERT_EQ(result.Height(), 48);
        // A re-encode stays within a few levels on average; the other quarter turn is far off.
        EXPECT_LT(MeanDifference(result, upright), 10.0);
        // The counter-clockwise turn must be far off, so the test can tell which way the pixels
        // were turned.
        EXPECT_GT(MeanDifference(result, RotateBitmap(ViewOf(stored), rcCounterClockwise)), 10.0);
    }
}

TEST(DocumentExif, CommentsLongerThanASegmentComeBackWhole)
{
    TBitmap picture = MakePhoto(16, 16);
    std::string own;
    // Builds over 150000 bytes of CRLF-ended lines, including non-ASCII text, so the comment must
    // be split across several COM segments.
    for (int line = 0; own.size() < 150000; ++line)
        own += "Zeile " + std::to_string(line) + ": Grüße aus dem Süden\r\n";
    own += std::string(70000, 'x');  // and a stretch without any line break
    // One kept comment close to the size of a full segment, and one short one.
    const std::string keptLong(65000, 'k');
    const auto source = exif_test::JPEGWithSegments(picture, {Segment(MarkerCOM, keptLong), Segment(MarkerCOM, "C2")});
    struct Case {
        const char* name;
        uint32_t mask;
        std::string own;
        std::string expected;
    };
    const Case cases[] = {
        {"own comment alone", 0, own, own},
        {"own and kept comments", kDefaultKeepJPEGDataMask, own, own + "\r\n" + keptLong + "\r\nC2"},
        {"kept comments alone", kDefaultKeepJPEGDataMask, "", keptLong + "\r\nC2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGImage document;
        Open(document, source);
        document.ChangeSettings()->Profile().KeepJPEGDataMask = c.mask;
        document.ChangeSettings()->Profile().Comments = c.own;
        document.Compress();
        ASSERT_TRUE(document.HasData()) << document.LastRun().Error;

        // Read back, and once more through a re-encode that keeps them: nothing grows or splits.
        TJPEGImage again;
        Open(again, document.Data()->Bytes);
        // Reading back must rejoin the split segments without adding separators at the split
        // points.
        EXPECT_TRUE(ExistingComments(again) == c.expected);
        again.ChangeSettings()->Profile().KeepJPEGDataMask = kDefaultKeepJPEGDataMask;
        again.ChangeSettings()->Profile().Comments.clear();
        // A second encode keeps only the comments already present, which must come back identical.
        again.Compress();
        ASSERT_TRUE(again.HasData()) << again.LastRun().Error;
        TJPEGImage third;
        Open(third, again.Data()->Bytes);
        EXPECT_TRUE(ExistingComments(third) == c.expected);
    }
}

TEST(DocumentExif, ExistingCommentsAreTheKeptOnes)
{
    TBitmap picture = MakePhoto(16, 16);
    TJPEGImage document;
    Open(document, exif_test::JPEGWithSegments(picture, {Segment(MarkerCOM, "C1"), Segment(MarkerCOM, "C2")}));
    // The two COM segments are joined by "\r\n", with no separator at either end.
    EXPECT_EQ(ExistingComments(document), "C1\r\nC2");
}

}  // namespace
}  // namespace lumbrisk
