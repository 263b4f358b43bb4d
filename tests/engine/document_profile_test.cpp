/*
 * Tests how a TJPEGImage exchanges settings with a TJPEGProfile. GetProfile, wrapped by ProfileOf,
 * reads a document's settings out. ApplyProfile writes a profile back, copying grouped fields only
 * where the profile's MatchMask has their bit, and handling precision, greyscale, selections,
 * filter strengths, modifiers and overlays by their own rules. Further tests cover
 * ResetParameterGroup, density normalisation, the fixed width and height, and ChooseDecodeScale.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/jpeg_image.h"
#include "engine/profile_fields.h"
#include "engine/profile_match.h"

namespace lumbrisk {
namespace {

// Fills a fresh profile from the document; this is the read side every test compares against.
TJPEGProfile ProfileOf(const TJPEGImage& document)
{
    TJPEGProfile profile;
    document.GetProfile(profile);
    return profile;
}

// Pins the values GetProfile reports for a document that has never had a profile applied.
TEST(DocumentProfile, NewDocumentReportsItsDefaults)
{
    TJPEGImage document;
    const TJPEGProfile profile = ProfileOf(document);
    EXPECT_EQ(profile.LumQuality, 50);
    EXPECT_EQ(profile.ChromQuality, 50);
    EXPECT_EQ(profile.MatchMask, 2080639u);
    EXPECT_EQ(profile.KeepJPEGDataMask, 65536u);
    EXPECT_EQ(profile.TargetFileSize, 0);
    EXPECT_EQ(profile.ComprRatio, 0.0f);
    EXPECT_EQ(profile.FilterValue, 0);  // no filter active
    EXPECT_EQ(profile.FilterRadius, 5);
    EXPECT_EQ(profile.Precision, 0);
    EXPECT_EQ(profile.Resampling.ResolutionHorzDPI, 96);
    EXPECT_EQ(profile.SelectionData[0], 0);
    EXPECT_EQ(profile.SelectionData[1], 0);
}

// Each field the document copies as it stands comes back from GetProfile after ApplyProfile
// with its group set, and is left as it was with the group cleared.
TEST(DocumentProfile, EveryCopiedFieldFollowsItsGroupBit)
{
    // Walks the field table. Only group-copied fields are tested, and MatchMask is skipped because
    // the test sets it itself.
    for (const TProfileField& field : ProfileFields()) {
        if (field.Transfer != TFieldTransfer::Group || field.Key == "MatchMask")
            continue;
        SCOPED_TRACE(std::string(field.Key));
        TJPEGImage document;
        const int64_t before = field.Get(ProfileOf(document));
        // A value in the field's range that differs from the document's.
        const int64_t low = std::max<int64_t>(field.Min, -50);
        const int64_t high = std::min<int64_t>(field.Max, 100);
        const int64_t value = before == high ? low : (field.Format == TFileFormat::Boolean ? 1 : high);

        TJPEGProfile profile = ProfileOf(document);
        field.Set(profile, value);
        // Every default group except this field's own is set, so the field must keep its value. A
        // field with no group bit gets mask 0 and is expected to change anyway.
        profile.MatchMask = field.MatchBit < 0 ? 0 : ~MaskBit(field.MatchBit) & kDefaultMatchMask;
        document.ApplyProfile(profile);
        EXPECT_EQ(field.Get(ProfileOf(document)), field.MatchBit < 0 ? value : before);

        // With only the field's own bit set, it must now take the value.
        profile.MatchMask = field.MatchBit < 0 ? 0 : MaskBit(field.MatchBit);
        document.ApplyProfile(profile);
        EXPECT_EQ(field.Get(ProfileOf(document)), value);
    }
}

TEST(DocumentProfile, MaskWithOnlyTheTargetBitChangesOnlyTheAlwaysAppliedFields)
{
    TJPEGImage document;
    TJPEGProfile profile = ProfileOf(document);
    // With only the target bit, group fields such as quality, bands, greyscale and comments stay
    // at their defaults. Target size, kept-data mask, auto-rotate, profile name and ManualSet are
    // applied regardless.
    profile.MatchMask = MaskBit(mbTargetValue);
    profile.LumQuality = 10;
    profile.QualityEqualizerBand = {5, 5, 5, 5, 5};
    profile.Grayscale = true;
    profile.Comments = "changed";
    profile.TargetFileSize = 250;
    profile.KeepJPEGDataMask = 3;
    profile.DoAutoRotate = true;
    profile.ProfileName = "web";
    profile.ManualSet = 9;
    document.ApplyProfile(profile);
    EXPECT_EQ(document.Settings().Profile().LumQuality, 50);
    EXPECT_EQ(document.Settings().Profile().QualityEqualizerBand, (TEqualizerBands{}));
    EXPECT_FALSE(document.Settings().Profile().Grayscale);
    EXPECT_EQ(document.Settings().Profile().Comments, "");
    // A nonzero TargetFileSize makes the held target a file size, and GetProfile reports it back.
    EXPECT_TRUE(document.Settings().TargetHeld());
    EXPECT_EQ(document.Settings().TargetKind(), TTargetKind::FileSize);
    EXPECT_EQ(document.Settings().Profile().TargetFileSize, 250);
    EXPECT_EQ(document.Settings().Profile().KeepJPEGDataMask, 3u);
    EXPECT_TRUE(document.Settings().Profile().DoAutoRotate);
    EXPECT_EQ(document.Settings().Profile().ProfileName, "web");
    EXPECT_EQ(document.Settings().Profile().ManualSet, 9u);
    EXPECT_TRUE(document.ProfileApplied());
    EXPECT_EQ(ProfileOf(document).TargetFileSize, 250);
}

TEST(DocumentProfile, PrecisionAppliesOnlyInFreeMode)
{
    struct Case {
        uint8_t mode;
        uint8_t precision;
        uint8_t expected;
    };
    // Free mode keeps 1 and 2; 7 reads back as 0, as does any precision under Original or
    // Lossless.
    for (const Case& c :
         {Case{cmFree, 1, 1}, Case{cmFree, 2, 2}, Case{cmFree, 7, 0}, Case{cmOriginal, 1, 0}, Case{cmLossless, 2, 0}}) {
        TJPEGImage document;
        TJPEGProfile profile = ProfileOf(document);
        profile.CompressionMode = c.mode;
        profile.Precision = c.precision;
        document.ApplyProfile(profile);
        EXPECT_EQ(ProfileOf(document).Precision, c.expected) << int(c.mode) << " " << int(c.precision);
    }
}

TEST(DocumentProfile, GreyscaleDocumentsStayGreyscale)
{
    TJPEGImage document;
    document.ChangeSettings()->Profile().Grayscale = true;
    TJPEGProfile profile = ProfileOf(document);
    profile.Grayscale = false;
    // A profile cannot turn greyscale off, and a greyscale document reports precision 0.
    document.ApplyProfile(profile);
    EXPECT_TRUE(document.Settings().Profile().Grayscale);
    EXPECT_EQ(ProfileOf(document).Precision, 0);
}

TEST(DocumentProfile, SelectionsAreReplacedOnlyByAProfileWithUnits)
{
    TJPEGImage document;
    TSelectionUnit mine;
    mine.Kind = skEllipse;
    mine.End = {500000, 500000};
    mine.Finished = true;
    document.SelectionUnits() = {mine};

    TJPEGImage empty;
    // A new document's profile has no selection units, so the ellipse survives.
    document.ApplyProfile(ProfileOf(empty));
    ASSERT_EQ(document.SelectionUnits().size(), 1u);

    TJPEGImage other;
    TSelectionUnit polygon;
    polygon.Kind = skPolygon;
    polygon.Points = {{1, 2}, {30, 40}, {5, 60}};
    polygon.Finished = true;
    TSelectionUnit unfinished;
    other.SelectionUnits() = {polygon, unfinished};
    // The other profile's unfinished unit is dropped, and the polygon arrives with Begin set to
    // its first point and End to its last.
    document.ApplyProfile(ProfileOf(other));
    ASSERT_EQ(document.SelectionUnits().size(), 1u);
    EXPECT_EQ(document.SelectionUnits()[0].Kind, skPolygon);
    EXPECT_EQ(document.SelectionUnits()[0].Begin, (TPoint{1, 2}));
    EXPECT_EQ(document.SelectionUnits()[0].End, (TPoint{5, 60}));
}

TEST(DocumentProfile, FilterStrengthFollowsTheActiveKind)
{
    TJPEGImage document;
    TJPEGProfile profile = ProfileOf(document);
    profile.ActiveFilter = 3;
    profile.FilterValue = 80;
    profile.FilterRadius = 2;
    document.ApplyProfile(profile);
    // Only kind 3 takes the strength; the other kinds keep the default 50.
    EXPECT_EQ(document.Settings().FilterStrengths(TSettingsArea::Base).Of(3), 80);
    EXPECT_EQ(document.Settings().FilterStrengths(TSettingsArea::Base).Of(1), 50);
    const TJPEGProfile back = ProfileOf(document);
    EXPECT_EQ(back.FilterValue, 80);
    EXPECT_EQ(back.FilterRadius, 2);
    // Group 4 resets the filter strengths, returning true once and false when nothing is left to
    // change.
    EXPECT_TRUE(document.ResetParameterGroup(4));
    EXPECT_EQ(document.Settings().FilterStrengths(TSettingsArea::Base).Of(3), 50);
    EXPECT_FALSE(document.ResetParameterGroup(4));
}

TEST(DocumentProfile, ResetParameterGroupReportsChanges)
{
    TJPEGImage document;
    // A default document gives false, since nothing differs.
    EXPECT_FALSE(document.ResetParameterGroup(0));
    document.ChangeSettings()->Profile().ChromQuality = 10;
    EXPECT_TRUE(document.ResetParameterGroup(0));
    EXPECT_EQ(document.Settings().Profile().ChromQuality, 50);
    document.ChangeSettings()->Profile().SelThreshold = 3;
    EXPECT_TRUE(document.ResetParameterGroup(1));
    document.ChangeSettings()->Profile().SelQualityEqualizerBand[4] = -1;
    // A selection band change is not reported by group 2 but by group 3.
    EXPECT_FALSE(document.ResetParameterGroup(2));
    EXPECT_TRUE(document.ResetParameterGroup(3));
    document.AddOverlay();
    // Group 6 removes the added overlay yet reports false.
    EXPECT_FALSE(document.ResetParameterGroup(6));
    EXPECT_TRUE(document.Overlays().empty());
}

TEST(DocumentProfile, ModifiersAreCopiedIntoAnEmptyListAndMergedIntoAFullOne)
{
    TJPEGProfile profile = ProfileOf(TJPEGImage{});
    profile.NumModifiers = 3;
    profile.Modifiers[0] = {10, 0, 0, 0, mtBrightness, true};
    profile.Modifiers[1] = {1, 0, 0, 0, mtRotate, true};
    profile.Modifiers[2] = {-5, 0, 0, 0, mtContrast, true};

    TJPEGImage empty;
    // Into an empty list all three are copied in order, numbered from 1, with Applied cleared.
    empty.ApplyProfile(profile);
    ASSERT_EQ(empty.Modifiers().Count(), 3);
    EXPECT_EQ(empty.Modifiers().Item(1).ModifyType, mtBrightness);
    EXPECT_FALSE(empty.Modifiers().Item(1).Applied);

    // Clearing mbOtherModifications leaves only the rotation to copy.
    profile.MatchMask &= ~MaskBit(mbOtherModifications);
    TJPEGImage rotationsOnly;
    rotationsOnly.ApplyProfile(profile);
    ASSERT_EQ(rotationsOnly.Modifiers().Count(), 1);
    EXPECT_EQ(rotationsOnly.Modifiers().Item(1).ModifyType, mtRotate);

    profile.MatchMask |= MaskBit(mbOtherModifications);
    TJPEGImage full;
    full.Modifiers().AddModification(mtBrightness, 40, 0, 0, true, false);
    full.ApplyProfile(profile);
    // The brightness already there is kept; the others are added oldest first.
    ASSERT_EQ(full.Modifiers().Count(), 3);
    EXPECT_EQ(full.Modifiers().Item(1).ModifyType, mtRotate);
    EXPECT_EQ(full.Modifiers().Item(2).ModifyType, mtContrast);
    // The existing brightness is not replaced by the profile's; it stays last with its value 40.
    EXPECT_EQ(full.Modifiers().Item(3).Value1, 40);
}

TEST(DocumentProfile, OverlaysAreRecreatedWhenTheCountDiffers)
{
    TJPEGProfile profile = ProfileOf(TJPEGImage{});
    profile.NumOverlays = 2;
    profile.Overlays[0].OverlayText = "top";
    profile.Overlays[1].OverlayType = 1;
    profile.Overlays[1].OverlayImageFileName = "/tmp/logo.png";
    TJPEGImage document;
    document.ApplyProfile(profile);
    ASSERT_EQ(document.Overlays().size(), 2u);
    EXPECT_EQ(document.Overlays()[0]->Record.OverlayText, "top");
    // Only the image overlay, type 1 with a file name, is flagged for its picture to be reloaded.
    EXPECT_EQ(document.Overlays()[0]->State & kOverlayReloadPicture, 0);
    EXPECT_NE(document.Overlays()[1]->State & kOverlayReloadPicture, 0);
    EXPECT_EQ(ProfileOf(document).NumOverlays, 2);
}

TEST(DocumentProfile, DensityNormalisation)
{
    struct Case {
        uint8_t unit;
        uint16_t x, y;
        uint16_t expectedX, expectedY;
    };
    // Every case ends as unit 1. Per-centimetre values are multiplied by 2.54 and rounded, so 72
    // gives 182.88 and then 183. Unit 0 or a zero density gives 96 by 96, and per-inch values stay
    // as they are.
    for (const Case& c : {Case{2, 100, 100, 254, 254}, Case{2, 72, 72, 183, 183}, Case{0, 1, 1, 96, 96},
                          Case{1, 0, 300, 96, 96}, Case{1, 300, 150, 300, 150}}) {
        uint8_t unit = c.unit;
        uint16_t x = c.x, y = c.y;
        TJPEGImage::NormalizeDensity(unit, x, y);
        EXPECT_EQ(unit, 1);
        EXPECT_EQ(x, c.expectedX);
        EXPECT_EQ(y, c.expectedY);
    }
}

TEST(DocumentProfile, SizeCannotBeSetDirectly)
{
    TJPEGImage document;
    EXPECT_THROW(document.SetWidth(10), EInvalidGraphicOperation);
    EXPECT_THROW(document.SetHeight(10), EInvalidGraphicOperation);
}

TEST(DocumentProfile, ChooseDecodeScaleFitsTheBox)
{
    struct Case {
        int32_t width, height, boxWidth, boxHeight;
        TDecodeScale scale;
    };
    // These are the same cases as the preview-scale test, expressed as TDecodeScale: 2 is Half, 4
    // Quarter and 8 Eighth, written into DecoderOptions.
    for (const Case& c :
         {Case{100, 100, 200, 200, TDecodeScale::Full}, Case{1000, 500, 500, 500, TDecodeScale::Half},
          Case{4000, 3000, 500, 500, TDecodeScale::Eighth}, Case{2000, 1000, 350, 350, TDecodeScale::Quarter},
          Case{2000, 1000, 250, 250, TDecodeScale::Eighth}}) {
        TJPEGImage document;
        TBitmap picture(c.width, c.height);
        document.SetPictureToCompress(&picture);
        document.ChooseDecodeScale(c.boxWidth, c.boxHeight);
        EXPECT_EQ(document.Settings().DecoderOptions().Scale, c.scale) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace lumbrisk
