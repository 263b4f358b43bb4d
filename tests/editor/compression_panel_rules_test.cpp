// The compression panel's numeric rules: typed targets and the highlighted stretch of a slider.
#include <gtest/gtest.h>

#include <optional>

#include "editor/compression_panel_rules.h"

namespace lumbrisk {
namespace {

TEST(CompressionPanelRulesTest, TypedTargetsRoundAndStayPositive)
{
    struct TCase {
        const char* Text;
        std::optional<int32_t> Expected;
    };
    const TCase cases[] = {
        {"100", 100}, {"12.6", 13}, {"12.5", 13}, {"12.4", 12}, {"0", 1},  {"0.4", 1}, {"-7", 1},     {" 42 ", 42},
        {"12.", 12},  {"abc", {}},  {"12a", {}},  {"", {}},     {" ", {}}, {".", {}},  {"1e3", 1000},
    };
    for (const TCase& example : cases)
        EXPECT_EQ(ParseTargetText(example.Text), example.Expected) << '"' << example.Text << '"';
}

TEST(CompressionPanelRulesTest, HighlightedStretches)
{
    // A base level: from the first position, or between the two levels while a target is held,
    // a disabled partner counting as 50.
    EXPECT_EQ(BaseLevelHighlight(30, false, 80, true), (TSliderHighlight{1, 30}));
    EXPECT_EQ(BaseLevelHighlight(30, true, 80, true), (TSliderHighlight{30, 80}));
    EXPECT_EQ(BaseLevelHighlight(90, true, 20, true), (TSliderHighlight{20, 90}));
    EXPECT_EQ(BaseLevelHighlight(90, true, 20, false), (TSliderHighlight{50, 90}));
    // A band: around the neutral middle, or up to the top in Full Control without a held target.
    EXPECT_EQ(BandHighlight(20, false, false), (TSliderHighlight{20, 50}));
    EXPECT_EQ(BandHighlight(70, false, false), (TSliderHighlight{50, 70}));
    EXPECT_EQ(BandHighlight(20, true, false), (TSliderHighlight{20, 100}));
    EXPECT_EQ(BandHighlight(70, true, true), (TSliderHighlight{50, 70}));
}

}  // namespace
}  // namespace lumbrisk
