#include "engine/apply_modification.h"

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"
#include "imaging/rotate_bitmap.h"

namespace lumbrisk {
namespace {

using codec_test::MakePhoto;

bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int32_t y = 0; y < a.Height(); ++y)
        if (!std::equal(a.ScanLine(y), a.ScanLine(y) + 3 * a.Width(), b.ScanLine(y)))
            return false;
    return true;
}

TEST(ApplyModification, ReplayTurnsThePictureByTheNetRotationOfTheList)
{
    // Clockwise twice merges into one half turn; then a counter-clockwise turn leaves clockwise.
    TJPEGImage document;
    document.Modifiers.AddModification(mtRotate, 1, 0, 0, false, false);
    document.Modifiers.AddModification(mtRotate, 1, 0, 0, false, false);
    ASSERT_EQ(document.Modifiers.Count(), 1);
    EXPECT_EQ(document.Modifiers.Item(1).Value1, 3);
    document.Modifiers.AddModification(mtRotate, 2, 0, 0, false, false);
    EXPECT_EQ(document.Modifiers.Item(1).Value1, 1);

    TBitmap original = MakePhoto(6, 4);
    TBitmap working = original;
    document.SetPictureToCompress(&working);
    ReplayModifications(document, working, {});
    EXPECT_TRUE(SamePixels(working, RotateBitmap(ViewOf(original), rcClockwise)));
    EXPECT_TRUE(document.Modifiers.Item(1).Applied);
    EXPECT_EQ(document.PictureView().Width, 4);  // the document's view follows the new size
    EXPECT_EQ(document.Width(), 4);
}

TEST(ApplyModification, KindsNotBuiltInFailInsteadOfPassingUnchanged)
{
    TJPEGImage document;
    document.Modifiers.AddModification(mtBrightness, 50, 0, 0, false, false);
    TBitmap working = MakePhoto(4, 4);
    EXPECT_THROW(ApplyModification(document, 1, ViewOf(working), working), EModificationUnavailable);
    EXPECT_FALSE(document.Modifiers.Item(1).Applied);

    document.Modifiers.Clear();
    document.Modifiers.AddModification(mtResize, 0, 0, 0, false, false);
    EXPECT_THROW(ReplayModifications(document, working, {}), EModificationUnavailable);
    bool resized = false;
    ReplayModifications(document, working, [&](TJPEGImage&, TBitmap&) { resized = true; });
    EXPECT_TRUE(resized);
}

TEST(ApplyModification, LosslessModeOnlyMarksOtherKinds)
{
    TBitmap picture = MakePhoto(32, 16);
    TJPEGImage document;
    document.LoadFromBytes(codec_test::OurEncode(
        picture, codec_test::SettingsFor(picture, {2, 2}, {1, 1}),
        codec_test::OptionsWith(codec_test::ScaledTable(false, 90), codec_test::ScaledTable(true, 90))));
    document.Params.CompressionMode = cmLossless;
    document.Modifiers.AddModification(mtBrightness, 50, 0, 0, false, false);
    document.Modifiers.AddModification(mtRotate, 3, 0, 0, false, false);
    TBitmap working = picture;
    const auto before = document.Data();
    ReplayModifications(document, working, {});
    EXPECT_FALSE(document.Modifiers.HasUnapplied());
    EXPECT_NE(document.Data(), before);  // a fresh holder with the turned stream
    EXPECT_EQ(working.Width(), 32);
    EXPECT_EQ(working.Height(), 16);
}

}  // namespace
}  // namespace lumbrisk
