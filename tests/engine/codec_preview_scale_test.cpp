/*
 * Checks PreviewScaleDenominator against a table of picture sizes and boxes, each row giving the
 * denominator out of 1, 2, 4 and 8 it must return. The boundary is strict: 100×100 in a 60 box
 * needs 2 but in a 61 box needs 1, and a zero or negative size on either side yields 8.
 */
#include "codec/jpeg_preview_scale.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(PreviewScale, LargestScaleWhosePictureLiesInsideTheBox)
{
    struct Case {
        int32_t width, height, boxWidth, boxHeight;
        int denominator;
    };
    for (const Case& c :
         {Case{100, 100, 200, 200, 1}, Case{100, 100, 60, 60, 2},   // 60 is not below 60
          Case{100, 100, 61, 61, 1}, Case{1000, 500, 700, 200, 1},  // the shorter side counts at 0.6 × 0.5
          Case{500, 1000, 200, 700, 1},                             // the same picture standing
          Case{1000, 500, 500, 500, 2}, Case{2000, 1000, 350, 350, 4}, Case{2000, 1000, 250, 250, 8},
          Case{4000, 3000, 500, 500, 8}, Case{0, 100, 500, 500, 8},  // nothing to fit
          Case{100, -1, 500, 500, 8}, Case{100, 100, 0, 0, 8}}) {
        EXPECT_EQ(PreviewScaleDenominator(c.width, c.height, c.boxWidth, c.boxHeight), c.denominator)
            << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
    }
}

}  // namespace
}  // namespace lumbrisk
