/*
 * Checks the profile field table. Each key must be unique and found by FindProfileField, each
 * field must store through Set what Get reads back, and DefaultProfile must give the values a new
 * document starts with.
 */
#include "engine/profile_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumbrisk {
namespace {

TEST(ProfileFields, KeysAreUniqueAndFoundByName)
{
    std::set<std::string> keys;
    for (const TProfileField& field : ProfileFields()) {
        EXPECT_TRUE(keys.insert(std::string(field.Key)).second) << field.Key;
        // The lookup must return the table's own entry.
        EXPECT_EQ(FindProfileField(field.Key), &field);
    }
    EXPECT_EQ(FindProfileField("NoSuchKey"), nullptr);
}

TEST(ProfileFields, EveryFieldStoresWhatItReads)
{
    for (const TProfileField& field : ProfileFields()) {
        TJPEGProfile profile;
        // Picks a value each field can hold: 1 for a boolean, Min when Min is positive, otherwise
        // the smaller of Max and 2. A field of 0..1 gets 1; one of 5..20 gets 5.
        const int64_t value = field.Format == TFileFormat::Boolean ? 1
                              : field.Min > 0                      ? field.Min
                                                                   : (field.Max < 2 ? field.Max : 2);
        field.Set(profile, value);
        EXPECT_EQ(field.Get(profile), value) << field.Key;
    }
}

TEST(ProfileFields, DefaultsOfANewDocument)
{
    const TJPEGProfile profile = DefaultProfile();
    EXPECT_EQ(profile.CompressionMode, 0);
    EXPECT_EQ(profile.LumQuality, 50);
    EXPECT_EQ(profile.ChromQuality, 50);
    EXPECT_EQ(profile.SelLumQuality, 50);
    EXPECT_EQ(profile.SelChromQuality, 50);
    EXPECT_EQ(profile.SelThreshold, 50);
    EXPECT_EQ(profile.FilterRadius, 5);
    EXPECT_EQ(profile.SelFilterRadius, 5);
    EXPECT_EQ(profile.FilterValue, 50);
    EXPECT_EQ(profile.TargetFileSize, 100);
    EXPECT_FLOAT_EQ(profile.ComprRatio, 50.0f);
    EXPECT_EQ(profile.KeepJPEGDataMask, 65536u);
    EXPECT_EQ(profile.MatchMask, 2080639u);
    EXPECT_EQ(profile.Resampling.ResolutionHorzDPI, 96);
    EXPECT_EQ(profile.Resampling.ResolutionVertDPI, 96);
    EXPECT_EQ(profile.Resampling.ResamplingFidLevel, 0);
    EXPECT_FALSE(profile.DoAutoRotate);
    EXPECT_EQ(profile.QualityEqualizerBand, (TEqualizerBands{}));
}

}  // namespace
}  // namespace lumbrisk
