/*
 * Tests the list of recently used resize settings. New entries go last, an equal entry moves to
 * the end and keeps its old values, and the list holds at most 25 entries. Each entry is rendered
 * as text, and the list is stored and reloaded through the settings store with defaults for
 * missing values. The entry fields are, in order: purpose, method, fidelity, width units, height
 * units, width, height and aspect.
 */
#include "imaging/resample_recent_sizes.h"

#include <gtest/gtest.h>

#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

TRecentSize PixelSize(int32_t width, int32_t height, int32_t method = 3)
{
    // A resized-image entry in pixels with fidelity 256 and aspect kept. Only the width, the
    // height and the method vary.
    return TRecentSize{0, method, 256, 0, 0, width, height, true};
}

TEST(RecentSizes, SameSizeMovesToTheNewestPlaceKeepingItsEntry)
{
    std::vector<TRecentSize> entries;
    AddRecentSize(entries, PixelSize(800, 0));
    AddRecentSize(entries, PixelSize(640, 0));
    AddRecentSize(entries, PixelSize(320, 0));
    // Another method does not make another size.
    AddRecentSize(entries, PixelSize(800, 0, 1));
    EXPECT_EQ(entries, (std::vector<TRecentSize>{PixelSize(640, 0), PixelSize(320, 0), PixelSize(800, 0)}));

    TRecentSize inPercent = PixelSize(800, 0);
    inPercent.WidthUnits = 1;
    TRecentSize withoutAspect = PixelSize(800, 0);
    withoutAspect.Aspect = false;
    TRecentSize thumbnail = PixelSize(800, 0);
    thumbnail.Purpose = 1;
    // A different width unit, aspect flag, purpose or height each makes a separate entry.
    for (const TRecentSize& other : {inPercent, withoutAspect, thumbnail, PixelSize(800, 600)}) {
        std::vector<TRecentSize> list = {PixelSize(800, 0)};
        AddRecentSize(list, other);
        EXPECT_EQ(list.size(), 2u) << RecentSizeText(other);
    }
}

TEST(RecentSizes, TwentySixthEntryDropsTheOldest)
{
    std::vector<TRecentSize> entries;
    // Adding 26 widths from 101 to 126 drops the oldest, 101, so the list runs from 102 to 126.
    for (int32_t width = 101; width <= 126; ++width)
        AddRecentSize(entries, PixelSize(width, 0));
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(entries.front().Width, 102);
    EXPECT_EQ(entries.back().Width, 126);
}

TEST(RecentSizes, TextsNameEachPartInItsUnit)
{
    const struct {
        TRecentSize Entry;
        const char* Expected;
    } cases[] = {
        {{0, 3, 256, 0, 0, 800, 0, true}, "Resized Image Width:800 pixels {Bicubic HQ VF}"},
        {{0, 0, 256, 1, 1, 50, 25, false}, "Resized Image Width:50 % Height:25 % {B-Spline}"},
        {{0, 2, 256, 2, 2, 3500, 0, true}, "Resized Image Width:3.50 inches {Mitchell}"},
        {{0, 1, 256, 2, 2, 0, 1250, true}, "Resized Image Height:1.25 inches {Bell}"},
        {{1, 3, 128, 0, 0, 1600, 1600, true}, "Thumbnail Width:1600 pixels Height:1600 pixels {Bicubic HQ VF}"},
        {{0, 7, 256, 0, 0, 0, 0, true}, "Resized Image {Bicubic HQ VF}"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(RecentSizeText(testCase.Entry), testCase.Expected);
}

TEST(RecentSizes, StoreRoundTripAndItsDefaults)
{
    testing::TScratchFolder folder;
    const auto settingsPath = folder.Path() / "Lumbrisk.conf";
    const std::vector<TRecentSize> entries = {PixelSize(800, 0), {1, 0, 17, 1, 2, 50, 3500, false}};
    {
        TSettingsStore store(settingsPath);
        SaveRecentSizes(store, entries);
        store.Close();
    }
    {
        TSettingsStore store(settingsPath);
        EXPECT_EQ(LoadRecentSizes(store), entries);
        store.Open(kResamplingKeyPath);
        EXPECT_EQ(store.ReadInteger("Number", 0), 2);
        // Keys are numbered from 1, so the second entry's fidelity 17 is stored as Fidelity2.
        EXPECT_EQ(store.ReadInteger("Fidelity2", 0), 17);
        EXPECT_EQ(store.ReadInteger("WUnits2", 0), 1);
        EXPECT_EQ(store.ReadInteger("HUnits2", 0), 2);
        // An entry whose values are missing reads as the defaults, its height units following
        // its width units.
        store.WriteInteger("Number", 3);
        store.WriteInteger("WUnits3", 2);
        store.Close();
    }
    TSettingsStore store(settingsPath);
    const std::vector<TRecentSize> loaded = LoadRecentSizes(store);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[2], (TRecentSize{0, 1, 256, 2, 2, 0, 0, true}));
}

TEST(RecentSizes, CountOutsideTheLimitIsBounded)
{
    testing::TScratchFolder folder;
    TSettingsStore store(folder.Path() / "Lumbrisk.conf");
    store.Open(kResamplingKeyPath);
    // A stored count above 25 is cut to 25, and a negative count gives an empty list.
    store.WriteInteger("Number", 1000);
    EXPECT_EQ(LoadRecentSizes(store).size(), 25u);
    store.WriteInteger("Number", -4);
    EXPECT_TRUE(LoadRecentSizes(store).empty());
}

}  // namespace
}  // namespace lumbrisk
