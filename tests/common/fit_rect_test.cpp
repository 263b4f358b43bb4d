#include "common/fit_rect.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(FitRect, ScalesDownKeepingAspectAndCentres)
{
    const struct {
        int32_t Width, Height, BoxWidth, BoxHeight;
        TRect Expected;
    } cases[] = {
        {0, 0, 100, 100, {}},
        {50, 30, 100, 100, {25, 35, 75, 65}},    // fits: own size, centred
        {51, 31, 100, 100, {24, 34, 75, 65}},    // odd leftover: smaller half first
        {400, 200, 100, 100, {0, 25, 100, 75}},  // wider than high: box width
        {200, 400, 100, 100, {25, 0, 75, 100}},  // higher than wide: box height
        {300, 300, 100, 100, {0, 0, 100, 100}},
        {200, 100, 1000, 20, {480, 0, 520, 20}},  // a wide box: the height still limits
        {300, 100, 100, 200, {0, 83, 100, 116}},  // 100 × 100 / 300 = 33.3 → 33
        {200, 5, 100, 100, {0, 48, 100, 51}},     // 2.5 → 3, halves up
        {200, 7, 100, 100, {0, 48, 100, 52}},     // 3.5 → 4
        {10000, 1, 100, 100, {0, 49, 100, 50}},   // never thinner than one pixel
        {-1, 10, 100, 100, {}},
    };
    for (const auto& testCase : cases) {
        const TRect rect = FitRect(testCase.Width, testCase.Height, testCase.BoxWidth, testCase.BoxHeight);
        EXPECT_EQ(rect, testCase.Expected)
            << testCase.Width << "x" << testCase.Height << " in " << testCase.BoxWidth << "x" << testCase.BoxHeight
            << ": " << rect.Left << "," << rect.Top << "," << rect.Right << "," << rect.Bottom;
        EXPECT_GE(rect.Left, 0);
        EXPECT_GE(rect.Top, 0);
        EXPECT_LE(rect.Right, testCase.BoxWidth);
        EXPECT_LE(rect.Bottom, testCase.BoxHeight);
    }
}

}  // namespace
}  // namespace lumbrisk
