/*
 * Checks that TDocumentSettings clamps ranged values, refuses out-of-range precision and
 * orientation codes without changing state, and keeps the two areas' filter strengths and levels
 * apart. It also checks that TChangeNotifier calls its subscribers in order and copes with changes
 * to its list during a round. Finally it checks that TJPEGImage announces each way of changing its
 * settings exactly once, and that a held change is announced only when it ends.
 */
#include "engine/document_settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/jpeg_image.h"
#include "engine/profile_fields.h"

namespace lumbrisk {
namespace {

// One input feeds both setters. Attempts clamp to 1..100 and difference to 1..50, so 51 gives 51
// attempts but a difference of 50, and -5 and 0 both give 1.
TEST(DocumentSettings, RangedValuesAreClampedAsThePreferencesAllow)
{
    struct TCase {
        int32_t Given;
        int32_t Attempts;
        int32_t Difference;
    };
    const TCase cases[] = {
        {-5, 1, 1},           {0, 1, 1},    {1, 1, 1},    {2, 2, 2},      {3, 3, 3},
        {10, 10, 10},         {50, 50, 50}, {51, 51, 50}, {100, 100, 50}, {101, 100, 50},
        {1'000'000, 100, 50},
    };
    for (const TCase& c : cases) {
        // A fresh object for each case, so a clamp from an earlier row cannot carry over.
        TDocumentSettings settings;
        settings.SetMaxAttempts(c.Given);
        settings.SetMaxDifference(c.Given);
        EXPECT_EQ(settings.MaxAttempts(), c.Attempts) << c.Given;
        EXPECT_EQ(settings.MaxDifference(), c.Difference) << c.Given;
    }
}

TEST(DocumentSettings, PrecisionOwnsTheSampling)
{
    struct TCase {
        uint8_t Precision;
        TSamplingFactors Luma;
        TSamplingFactors Chroma;
    };
    // Precision picks the sampling: 0 gives 2x2 luma over 1x1 chroma, 1 gives 1x1 everywhere, and
    // 2 gives 1x1 luma with 2x2 chroma. Components 1 and 2 always share one factor.
    const TCase cases[] = {{0, {2, 2}, {1, 1}}, {1, {1, 1}, {1, 1}}, {2, {1, 1}, {2, 2}}};
    for (const TCase& c : cases) {
        TDocumentSettings settings;
        settings.SetPrecision(c.Precision);
        EXPECT_EQ(settings.Sampling()[0], c.Luma);
        EXPECT_EQ(settings.Sampling()[1], c.Chroma);
        EXPECT_EQ(settings.Sampling()[2], c.Chroma);
        EXPECT_EQ(settings.Precision(), c.Precision);
    }
    TDocumentSettings settings;
    settings.SetPrecision(1);
    // Precision 3 lies past the accepted 0..2, so it throws EDocumentSettings.
    EXPECT_THROW(settings.SetPrecision(3), EDocumentSettings);
    EXPECT_EQ(settings.Precision(), 1);  // a refused value changes nothing
}

TEST(DocumentSettings, OrientationOutsideItsFourTurnsIsRefused)
{
    TDocumentSettings settings;
    for (uint8_t code = 0; code <= 3; ++code) {
        settings.SetOrientationCode(code);
        EXPECT_EQ(settings.OrientationCode(), code);
    }
    // Only codes 0..3 are accepted; 4 and 255 throw, and the last accepted code, 3, stays.
    EXPECT_THROW(settings.SetOrientationCode(4), EDocumentSettings);
    EXPECT_THROW(settings.SetOrientationCode(255), EDocumentSettings);
    EXPECT_EQ(settings.OrientationCode(), 3);
}

TEST(DocumentSettings, AreasKeepTheirOwnFilterStrengths)
{
    TDocumentSettings settings;
    // Strengths start at 50 for kinds 1..5 in both areas. Writes to kind 0 and kind 6 below are
    // dropped, and kind 0 always reads 0.
    settings.FilterStrengths(TSettingsArea::Selected).Set(2, 90);
    settings.FilterStrengths(TSettingsArea::Base).Set(0, 10);  // "none" has no strength
    settings.FilterStrengths(TSettingsArea::Base).Set(6, 10);
    for (int32_t kind = 1; kind <= 5; ++kind) {
        EXPECT_EQ(settings.FilterStrengths(TSettingsArea::Base).Of(kind), 50) << kind;
        EXPECT_EQ(settings.FilterStrengths(TSettingsArea::Selected).Of(kind), kind == 2 ? 90 : 50) << kind;
    }
    EXPECT_EQ(settings.FilterStrengths(TSettingsArea::Base).Of(0), 0);
    // Reset brings the changed kind back to 50.
    settings.FilterStrengths(TSettingsArea::Selected).Reset();
    EXPECT_EQ(settings.FilterStrengths(TSettingsArea::Selected).Of(2), 50);
}

TEST(DocumentSettings, AreaLevelsAreTheirAreasFieldsClampedToTheirRanges)
{
    struct Case {
        const char* name;
        TAreaLevels set;
        TAreaLevels expected;
    };
    // Qualities clamp to 1..100 and each equalizer band to -50..50. The filter clamps to 0..5 and
    // the radius to 1..8, so the "below" row turns -1 into 0 and 0 into 1.
    const Case cases[] = {
        {"in range", {90, 20, {-50, 0, 50, 1, -1}, 5, 8}, {90, 20, {-50, 0, 50, 1, -1}, 5, 8}},
        {"below", {0, 0, {-51, -128, 0, 0, 0}, -1, 0}, {1, 1, {-50, -50, 0, 0, 0}, 0, 1}},
        {"above", {101, 255, {51, 127, 0, 0, 0}, 6, 9}, {100, 100, {50, 50, 0, 0, 0}, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TSettingsArea area : {TSettingsArea::Base, TSettingsArea::Selected}) {
            TDocumentSettings settings;
            // The other area is captured before the write, to prove that setting one area never
            // touches the other.
            const TSettingsArea other = area == TSettingsArea::Base ? TSettingsArea::Selected : TSettingsArea::Base;
            const TAreaLevels otherBefore = settings.Levels(other);
            settings.SetLevels(area, c.set);
            EXPECT_EQ(settings.Levels(area), c.expected);
            EXPECT_EQ(settings.Levels(other), otherBefore);
        }
    }
    TDocumentSettings settings;
    // The levels of the Selected area are stored in the profile's Sel* fields, not in a separate
    // copy.
    settings.SetLevels(TSettingsArea::Selected, {70, 60, {1, 2, 3, 4, 5}, 3, 2});
    EXPECT_EQ(settings.Profile().SelLumQuality, 70);
    EXPECT_EQ(settings.Profile().SelChromQuality, 60);
    EXPECT_EQ(settings.Profile().SelQualityEqualizerBand, (TEqualizerBands{1, 2, 3, 4, 5}));
    EXPECT_EQ(settings.Profile().SelActiveFilter, 3);
    EXPECT_EQ(settings.Profile().SelFilterRadius, 2);
}

TEST(ChangeNotifier, CallsInOrderAndStopsAfterUnsubscribing)
{
    TChangeNotifier notifier;
    std::vector<int> calls;
    // The first token is kept so it can be removed; the second subscriber's token is not needed.
    const auto first = notifier.Subscribe([&] { calls.push_back(1); });
    notifier.Subscribe([&] { calls.push_back(2); });
    notifier.Notify();
    notifier.Unsubscribe(first);
    notifier.Unsubscribe(first);  // twice: nothing
    notifier.Unsubscribe(12345);  // never given: nothing
    notifier.Notify();
    // The first round calls both subscribers in order; after the removal only the second runs,
    // giving 1, 2, 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(ChangeNotifier, CallbacksMayChangeTheListWhileCalled)
{
    TChangeNotifier notifier;
    std::vector<int> calls;
    // Both tokens are captured by reference, so the callback sees the values assigned after it was
    // subscribed.
    TChangeNotifier::TToken self = 0;
    TChangeNotifier::TToken later = 0;
    self = notifier.Subscribe([&] {
        calls.push_back(1);
        notifier.Unsubscribe(self);
        notifier.Unsubscribe(later);                      // not called in this round either
        notifier.Subscribe([&] { calls.push_back(4); });  // from the next round on
    });
    later = notifier.Subscribe([&] { calls.push_back(2); });
    notifier.Subscribe([&] { calls.push_back(3); });
    notifier.Notify();
    notifier.Notify();
    // Trace: in round one, 1 runs, removes itself and 2, and adds 4, so round one gives 1, 3.
    // Removals take effect within the running round, while additions wait. Round two gives 3, 4.
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3, 4}));
}

TEST(DocumentChanges, EveryWayToChangeTheSettingsIsAnnounced)
{
    struct TCase {
        const char* Name;
        void (*Change)(TJPEGImage&);
    };
    const TCase cases[] = {
        {"a temporary change", [](TJPEGImage& d) { d.ChangeSettings()->SetMaxAttempts(20); }},
        {"a held change",
         [](TJPEGImage& d) {
             // Two edits go through one held change, and a single announcement is still expected.
             const TSettingsChange change = d.ChangeSettings();
             change->SetPrecision(2);
             change->Profile().LumQuality = 70;
         }},
        {"a profile", [](TJPEGImage& d) { d.ApplyProfile(DefaultProfile()); }},
        {"a group reset", [](TJPEGImage& d) { d.ResetParameterGroup(0); }},
        {"a ratio", [](TJPEGImage& d) { d.SetRatio(12); }},
        {"no size target", [](TJPEGImage& d) { d.SetTargetSize(0); }},
        {"a size target, which sets the ratio too", [](TJPEGImage& d) { d.SetTargetSize(40); }},
        {"a profile holding a ratio target",
         [](TJPEGImage& d) {
             TJPEGProfile profile = DefaultProfile();
             profile.ComprRatio = 15;
             d.ApplyProfile(profile);
         }},
    };
    // A new document for each case, with one counting subscriber.
    for (const TCase& c : cases) {
        TJPEGImage document;
        int calls = 0;
        document.Changes().Subscribe([&] { ++calls; });
        c.Change(document);
        EXPECT_EQ(calls, 1) << c.Name;
    }
}

TEST(DocumentChanges, AHeldChangeIsAnnouncedWhenItGoes)
{
    TJPEGImage document;
    int32_t seen = 0;
    // The subscriber records the value it reads at the moment of the announcement.
    document.Changes().Subscribe([&] { seen = document.Settings().MaxDifference(); });
    {
        const TSettingsChange change = document.ChangeSettings();
        change->SetMaxDifference(7);
        change->SetMaxDifference(9);
        // No announcement has come yet, although the value has already been set twice.
        EXPECT_EQ(seen, 0);
    }
    // The announcement comes when the change leaves scope, so only the final 9 is seen and 7 is
    // never announced.
    EXPECT_EQ(seen, 9);
}

}  // namespace
}  // namespace lumbrisk
