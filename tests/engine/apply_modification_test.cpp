/*
 * Tests replaying a JPEG document's modification list onto a working bitmap. Items are added
 * through Modifiers(), which merges repeated rotations and numbers items from 1.
 * ReplayModifications carries out the items it can, marks them applied, and makes the document's
 * picture view follow a new size when the bitmap was set with SetPictureToCompress. Resizing is
 * left to the step passed as the last argument, and the cases cover grey pictures, lossless mode
 * and items that only record work done in the image window.
 */
#include "engine/apply_modification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "codec_test_support.h"
#include "common/rounding.h"
#include "engine/jpeg_image.h"
#include "imaging/pixel_helpers.h"
#include "imaging/rotate_bitmap.h"
#include "tests/imaging/pattern_bitmap.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;
using testing::SamePixels;

TEST(ApplyModification, ReplayTurnsThePictureByTheNetRotationOfTheList)
{
    // Clockwise twice merges into one half turn; then a counter-clockwise turn leaves clockwise.
    TJPEGImage document;
    document.Modifiers().AddModification(mtRotate, 1, 0, 0, false, false);
    document.Modifiers().AddModification(mtRotate, 1, 0, 0, false, false);
    ASSERT_EQ(document.Modifiers().Count(), 1);
    EXPECT_EQ(document.Modifiers().Item(1).Value1, 3);
    // Value1 went from 1 + 1 to 3 for the half turn, and adding 2 brings it back to 1, all within
    // one item.
    document.Modifiers().AddModification(mtRotate, 2, 0, 0, false, false);
    EXPECT_EQ(document.Modifiers().Item(1).Value1, 1);

    // A 6 by 4 photo turned clockwise is 4 wide, and the empty step is enough because no resize is
    // listed.
    TBitmap original = MakePhoto(6, 4);
    TBitmap working = original;
    document.SetPictureToCompress(&working);
    ReplayModifications(document, working, {});
    EXPECT_TRUE(SamePixels(working, RotateBitmap(ViewOf(original), rcClockwise)));
    EXPECT_TRUE(document.Modifiers().Item(1).Applied);
    EXPECT_EQ(document.PictureView().Width, 4);  // the document's view follows the new size
    EXPECT_EQ(document.Width(), 4);
}

TEST(ApplyModification, ReplayOnAGreyPictureGivesWhatItGivesOnTheSamePictureIn24Bit)
{
    // A greyscale JPEG decodes to an 8-bit picture with a grey palette; every pixel kind ran in
    // place on it as if it had three bytes a pixel, and wrote past its rows.
    TBitmap grey(9, 5, TPixelFormat::pf8bit);
    // index * 0x010101 repeats the index in all three channels, giving a plain grey ramp.
    for (int32_t index = 0; index < 256; ++index)
        grey.Palette()[index] = static_cast<uint32_t>(index) * 0x010101u;
    grey.SetPaletteSize(256);
    // x * 27 + y * 11 reaches 8 * 27 + 4 * 11 = 260 at the last pixel, which the cast wraps to 4.
    for (int32_t y = 0; y < grey.Height(); ++y)
        for (int32_t x = 0; x < grey.Width(); ++x)
            grey.ScanLine(y)[x] = static_cast<uint8_t>(x * 27 + y * 11);

    const struct {
        uint8_t Kind;
        int32_t Value1, Value2, Value3;
    } cases[] = {
        {mtBrightness, 40, 0, 0}, {mtColorLevels, 10, -20, 30}, {mtSaturation, 50, 0, 0}, {mtTemperature, 30, 0, 0},
        {mtSharpness, 60, 0, 0},  {mtContrast, 25, 0, 0},       {mtRotate, 1, 0, 0},
    };
    // Each kind is replayed once on the grey picture and once on its 24-bit conversion. The grey
    // replay must leave a 24-bit picture that matches the other pixel for pixel.
    for (const auto& item : cases) {
        SCOPED_TRACE(static_cast<int>(item.Kind));
        TJPEGImage greyDocument;
        greyDocument.Modifiers().AddModification(item.Kind, item.Value1, item.Value2, item.Value3, false, false);
        TBitmap working = grey;
        greyDocument.SetPictureToCompress(&working);
        ReplayModifications(greyDocument, working, {});

        TJPEGImage rgbDocument;
        rgbDocument.Modifiers().AddModification(item.Kind, item.Value1, item.Value2, item.Value3, false, false);
        TBitmap expected = ConvertTo24Bit(grey);
        ReplayModifications(rgbDocument, expected, {});

        EXPECT_EQ(working.PixelFormat(), TPixelFormat::pf24bit);
        EXPECT_TRUE(SamePixels(working, expected));
        // For the rotation the width changes from 9 to 5, and the document's view must follow.
        EXPECT_EQ(greyDocument.PictureView().Width, expected.Width());  // the view follows the new picture
        EXPECT_TRUE(greyDocument.Modifiers().Item(1).Applied);
    }
}

TEST(ApplyModification, CorrectionsChangeThePictureAndResizeNeedsAStep)
{
    TJPEGImage document;
    document.Modifiers().AddModification(mtBrightness, 50, 0, 0, false, false);
    const TBitmap original = MakePhoto(4, 4);
    TBitmap working = original;
    // ApplyModification carries out item 1 alone on the given view. Brightness 50 multiplies every
    // byte by 1.25, rounded half to even and capped at 255, so 10 gives 12.5 and becomes 12, and
    // 210 gives 262.5 and becomes 255.
    ApplyModification(document, 1, ViewOf(working), working);
    EXPECT_TRUE(document.Modifiers().Item(1).Applied);
    // Twelve bytes a row is four pixels of three bytes.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 12; ++x)
            EXPECT_EQ(working.ScanLine(y)[x], std::min<int64_t>(255, RoundHalfEven(original.ScanLine(y)[x] * 1.25L)));

    document.Modifiers().Clear();
    document.Modifiers().AddModification(mtResize, 0, 0, 0, false, false);
    // A resize item with no step throws EModificationUnavailable, and when a step is given the
    // replay hands the resize to it.
    EXPECT_THROW(ReplayModifications(document, working, {}), EModificationUnavailable);
    bool resized = false;
    ReplayModifications(document, working, [&](TJPEGImage&, TBitmap&) { resized = true; });
    EXPECT_TRUE(resized);
}

// One resize case: the resampling settings, the density set on the document, and the size expected
// from a 100 by 50 photo.
struct TDocumentResizeCase {
    const char* What;
    TResamplingRecord Resampling;
    uint16_t Density;
    int32_t Width, Height;
};

// The box cases keep the 2:1 shape, so 40 by 40 gives 40 by 20, while 400 by 400 leaves the photo
// at 100 by 50 without enlarging it. 150 percent gives 150 by 75.
TEST(ApplyModification, DocumentResizeFollowsTheResamplingParameters)
{
    const TDocumentResizeCase cases[] = {
        {"thumbnail",
         {.ResamplingPurpose = 1,
          .ResamplingWidth = 40,
          .ResamplingHeight = 40,
          .ResamplingMethod = 3,
          .ResamplingFidLevel = 256},
         96,
         40,
         20},
        {"inches at the document's resolution",
         {.ResamplingWidth = 500, .ResamplingWUnits = 2, .ResamplingMethod = 1},
         120,
         60,
         30},
        {"enlarged in percent",
         {.ResamplingWidth = 150,
          .ResamplingHeight = 150,
          .ResamplingWUnits = 1,
          .ResamplingHUnits = 1,
          .ResamplingMethod = 3,
          .ResamplingFidLevel = 100},
         96,
         150,
         75},
        {"a box the picture fits",
         {.ResamplingPurpose = 1, .ResamplingWidth = 400, .ResamplingHeight = 400},
         96,
         100,
         50},
    };
    // Each case runs for both row orders, and Applied is cleared before each replay so that the
    // item is carried out again on the second picture.
    for (const TDocumentResizeCase& item : cases) {
        SCOPED_TRACE(item.What);
        TJPEGImage document;
        document.ChangeSettings()->Profile().Resampling = item.Resampling;
        document.ChangeSettings()->SetDensity(document.Settings().DensityUnit(), item.Density, item.Density);
        document.Modifiers().AddModification(mtResize, 0, 0, 0, false, false);
        for (const TRowOrder order : {TRowOrder::BottomUp, TRowOrder::TopDown}) {
            const TBitmap photo = MakePhoto(100, 50);
            TBitmap working = MakePhoto(100, 50, order);
            std::vector<int32_t> percents;
            document.Modifiers().Item(1).Applied = false;
            ReplayModifications(document, working,
                                DocumentResizeStep([&](int32_t percent) { percents.push_back(percent); }));
            EXPECT_EQ(working.Width(), item.Width);
            EXPECT_EQ(working.Height(), item.Height);
            // The resized picture keeps the row order it came in.
            EXPECT_EQ(working.RowOrder(), order);
            EXPECT_TRUE(document.Modifiers().Item(1).Applied);
            // When the size changes, the progress callback must have reported, ending at 100. When
            // it does not, the pixels must still match the photo.
            if (item.Width != 100) {
                ASSERT_FALSE(percents.empty());
                EXPECT_EQ(percents.back(), 100);
            } else {
                EXPECT_TRUE(SamePixels(working, photo));  // left alone
            }
        }
    }
}

// The picture is encoded with the codec test helpers and loaded, so lossless mode has a stream to
// work on. Both items end up marked and the stream holder is replaced, while the working picture
// keeps its 32 by 16 size, which a half turn would keep anyway.
TEST(ApplyModification, LosslessModeOnlyMarksOtherKinds)
{
    TBitmap picture = MakePhoto(32, 16);
    TJPEGImage document;
    document.LoadFromBytes(codec_test::OurEncode(
        picture, codec_test::SettingsFor(picture, {2, 2}, {1, 1}),
        codec_test::OptionsWith(codec_test::ScaledTable(false, 90), codec_test::ScaledTable(true, 90))));
    document.ChangeSettings()->Profile().CompressionMode = cmLossless;
    document.Modifiers().AddModification(mtBrightness, 50, 0, 0, false, false);
    document.Modifiers().AddModification(mtRotate, 3, 0, 0, false, false);
    TBitmap working = picture;
    const auto before = document.Data();
    ReplayModifications(document, working, {});
    EXPECT_FALSE(document.Modifiers().HasUnapplied());
    EXPECT_NE(document.Data(), before);  // a fresh holder with the turned stream
    EXPECT_EQ(working.Width(), 32);
    EXPECT_EQ(working.Height(), 16);
}

// The expected picture replays brightness 30 alone. In the mixed list the other three kinds get 2,
// 2, 2 and the resize step is never called. All four items stay listed and marked, and the result
// equals the brightness-only picture.
TEST(ApplyModification, ReplayOnlyMarksTheStepsOfTheImageWindow)
{
    // Crop, red-eye and quick-resize items record work done in the window: a replay carries out
    // the brightness between them and marks them applied, picture and size untouched by them.
    const TBitmap original = MakePhoto(8, 6);
    TJPEGImage brightened;
    brightened.Modifiers().AddModification(mtBrightness, 30, 0, 0, false, false);
    TBitmap expected = original;
    ReplayModifications(brightened, expected, {});

    TJPEGImage document;
    for (const uint8_t kind : {mtCrop, mtBrightness, mtQuickResize, mtRedEyes})
        document.Modifiers().AddModification(kind, kind == mtBrightness ? 30 : 2, 2, 2, false, false);
    TBitmap working = original;
    bool resized = false;
    ReplayModifications(document, working, [&](TJPEGImage&, TBitmap&) { resized = true; });
    EXPECT_FALSE(resized);
    EXPECT_FALSE(document.Modifiers().HasUnapplied());
    EXPECT_EQ(document.Modifiers().Count(), 4);
    EXPECT_FALSE(SamePixels(working, original));
    EXPECT_TRUE(SamePixels(working, expected));
}

}  // namespace
}  // namespace lumbrisk
