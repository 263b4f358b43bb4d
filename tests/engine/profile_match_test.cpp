/*
 * Tests ProfilesMatch, which decides whether a candidate profile matches the current one. The
 * candidate's MatchMask selects the field groups to compare, one group per mb bit turned into a
 * mask by MaskBit. KeepJPEGDataMask is compared even when the mask is empty. Each case copies
 * DefaultProfile twice, changes one field and checks that the result flips only when that field's
 * group bit is set.
 */
#include "engine/profile_match.h"

#include <gtest/gtest.h>

#include "engine/profile_fields.h"

namespace lumbrisk {
namespace {

// Both profiles in every test start here, so only the fields a case changes can differ.
TJPEGProfile Base()
{
    return DefaultProfile();
}

TEST(ProfilesMatch, EmptyMaskComparesOnlyTheKeepMask)
{
    TJPEGProfile current = Base();
    TJPEGProfile candidate = Base();
    // With MatchMask 0 no group is checked, so the quality and comment changes below go unnoticed;
    // only the KeepJPEGDataMask change breaks the match.
    candidate.MatchMask = 0;
    candidate.LumQuality = 3;
    candidate.Comments = "other";
    EXPECT_TRUE(ProfilesMatch(current, candidate));
    candidate.KeepJPEGDataMask = 2;
    EXPECT_FALSE(ProfilesMatch(current, candidate));
}

TEST(ProfilesMatch, EachGroupComparesItsFields)
{
    struct Case {
        int bit;
        void (*change)(TJPEGProfile&);
    };
    // Each group bit is paired with a change to one field that its group must notice.
    const Case cases[] = {
        {mbCompressionLevels, [](TJPEGProfile& p) { p.ChromQuality = 1; }},
        {mbEqualizer, [](TJPEGProfile& p) { p.QualityEqualizerBand[2] = 4; }},
        {mbTargetValue, [](TJPEGProfile& p) { p.ComprRatio = 12.5f; }},
        {mbPrefiltering, [](TJPEGProfile& p) { p.ActiveFilter = 2; }},
        {mbGrayscale, [](TJPEGProfile& p) { p.Grayscale = true; }},
        {mbProgressive, [](TJPEGProfile& p) { p.ProgressiveEncoding = true; }},
        {mbPrecision, [](TJPEGProfile& p) { p.Precision = 1; }},
        {mbIntegrityMarks, [](TJPEGProfile& p) { p.RestartInterval = 4; }},
        {mbTextComments, [](TJPEGProfile& p) { p.Comments = "x"; }},
        {mbSelCompressionLevels, [](TJPEGProfile& p) { p.SelectiveCompression = true; }},
        {mbSelEqualizer, [](TJPEGProfile& p) { p.SelQualityEqualizerBand[0] = -1; }},
        {mbSelPrefiltering, [](TJPEGProfile& p) { p.SelActiveFilter = 5; }},
        {mbSelections, [](TJPEGProfile& p) { p.SelectionData[1] = 1; }},
        {mbResizing, [](TJPEGProfile& p) { p.Resampling.ResamplingWidth = 640; }},
        {mbResolution, [](TJPEGProfile& p) { p.Resampling.ResolutionVertDPI = 300; }},
        {mbWatermarks, [](TJPEGProfile& p) { p.NumOverlays = 1; }},
        {mbRotation,
         [](TJPEGProfile& p) {
             p.NumModifiers = 1;
             p.Modifiers[0].ModifyType = mtRotate;
         }},
        {mbCompressionMode, [](TJPEGProfile& p) { p.CompressionMode = cmLossless; }},
    };
    for (const Case& c : cases) {
        TJPEGProfile candidate = Base();
        c.change(candidate);
        // Only the changed group's bit is set, so the match must fail.
        candidate.MatchMask = MaskBit(c.bit);
        EXPECT_FALSE(ProfilesMatch(Base(), candidate)) << c.bit;
        // Every other bit of the 21-bit mask is set and none of those groups covers the changed
        // field, so the match must hold. A group that also read this field would fail here.
        candidate.MatchMask = ~MaskBit(c.bit) & 0x1FFFFF;
        EXPECT_TRUE(ProfilesMatch(Base(), candidate)) << c.bit;
    }
}

TEST(ProfilesMatch, FilterStrengthCountsOnlyForAnActiveFilter)
{
    TJPEGProfile current = Base();
    TJPEGProfile candidate = Base();
    // FilterValue differs while both sides keep the default filter kind, and the profiles still
    // match. Once both have ActiveFilter 1, the same strength difference breaks the match.
    candidate.MatchMask = MaskBit(mbPrefiltering);
    candidate.FilterValue = 1;
    EXPECT_TRUE(ProfilesMatch(current, candidate));
    current.ActiveFilter = candidate.ActiveFilter = 1;
    EXPECT_FALSE(ProfilesMatch(current, candidate));
}

TEST(ProfilesMatch, OtherModifiersSkipRotations)
{
    TJPEGProfile current = Base();
    TJPEGProfile candidate = Base();
    // Current holds a rotation followed by a brightness and the candidate only the brightness.
    // Rotations are skipped on both sides, so the lists match.
    candidate.MatchMask = MaskBit(mbOtherModifications);
    current.NumModifiers = 2;
    current.Modifiers[0] = {1, 0, 0, 0, mtRotate, false};
    current.Modifiers[1] = {20, 0, 0, 0, mtBrightness, false};
    candidate.NumModifiers = 1;
    candidate.Modifiers[0] = {20, 0, 0, 0, mtBrightness, false};
    EXPECT_TRUE(ProfilesMatch(current, candidate));
    // A changed value in the compared brightness modifier breaks the match.
    candidate.Modifiers[0].Value1 = 21;
    EXPECT_FALSE(ProfilesMatch(current, candidate));
    // A list that holds only a rotation has ended where the other has not.
    candidate.Modifiers[0] = {2, 0, 0, 0, mtRotate, false};
    EXPECT_FALSE(ProfilesMatch(current, candidate));
    // With rotations compared too, the lists must be identical.
    candidate = current;
    // With the rotation bit added, every modifier field counts, Applied included.
    candidate.MatchMask = MaskBit(mbOtherModifications) | MaskBit(mbRotation);
    EXPECT_TRUE(ProfilesMatch(current, candidate));
    candidate.Modifiers[0].Applied = true;
    EXPECT_FALSE(ProfilesMatch(current, candidate));
}

}  // namespace
}  // namespace lumbrisk
