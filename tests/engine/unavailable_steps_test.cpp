// A compression whose parameters ask for a step this program cannot carry out yet ends
// without a result and names the step, instead of writing a file that ignores it.
#include "engine/unavailable_steps.h"

#include <functional>

#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {
namespace {

struct TStepCase {
    const char* Name;
    std::function<void(TJPEGImage&)> SetUp;
    const char* Expected;  // "" when the run must succeed
};

TSelectionUnit Rectangle()
{
    TSelectionUnit unit;
    unit.Kind = skRectangle;
    unit.End = {500000, 500000};
    unit.Finished = true;
    return unit;
}

TEST(UnavailableSteps, CompressionNamesTheMissingStepAndLeavesNoResult)
{
    const std::vector<TStepCase> cases = {
        {"plain run", [](TJPEGImage&) {}, ""},
        {"size target", [](TJPEGImage& d) { d.TargetHeld = true; d.Params.TargetFileSize = 1; }, ""},
        // Original mode compresses once with the source's tables: a held target is not searched.
        {"target in Original mode", [](TJPEGImage& d) {
             d.TargetHeld = true;
             d.Params.CompressionMode = cmOriginal;
         }, ""},
        {"base prefilter", [](TJPEGImage& d) { d.Params.ActiveFilter = 1; }, ""},
        {"prefilter of strength 0", [](TJPEGImage& d) {
             d.Params.ActiveFilter = 2;
             d.FilterStrengths[0][1] = 0;
         }, ""},
        {"selected-area prefilter", [](TJPEGImage& d) {
             d.Params.SelectiveCompression = true;
             d.Params.SelActiveFilter = 5;
         }, ""},
        {"selection units", [](TJPEGImage& d) {
             d.Params.SelectiveCompression = true;
             d.SelectionUnits.push_back(Rectangle());
         }, ""},
        {"selective without units", [](TJPEGImage& d) { d.Params.SelectiveCompression = true; }, ""},
        {"selection units in Original mode", [](TJPEGImage& d) {
             d.Params.SelectiveCompression = true;
             d.Params.CompressionMode = cmOriginal;
             d.SelectionUnits.push_back(Rectangle());
         }, ""},
        {"watermark", [](TJPEGImage& d) { d.AddOverlay().Record.OverlayFontName = "DejaVu Sans"; }, ""},
    };
    for (const TStepCase& step : cases) {
        SCOPED_TRACE(step.Name);
        TJPEGImage document;
        document.AssignBitmap(codec_test::MakePhoto(40, 24));
        step.SetUp(document);
        document.Compress();
        EXPECT_EQ(document.RunError, step.Expected);
        EXPECT_EQ(document.HasData(), std::string(step.Expected).empty());
    }
}

}  // namespace
}  // namespace lumbrisk
