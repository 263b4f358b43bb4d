/*
 * Tests PlanRun, which turns a TRunPlanInput into a TRunPlan. The input holds the run and document
 * profiles, the current and source sampling, the source quantization tables, the picture size and
 * a colour-counting callback. The plan carries the chosen sampling, the forward-transform
 * settings, switches for the selection mask, selective tables, prefiltering and progressive
 * output, and the quantization slots. The callback counts its calls, which shows when PlanRun has
 * to look at the pixels.
 */
#include "engine/run_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumbrisk {
namespace {

// Component 0 takes the luma factors in both directions, and components 1 and 2 share the chroma
// factors.
TComponentSamplings SamplingOf(uint8_t luma, uint8_t chroma)
{
    TComponentSamplings sampling{};
    sampling[0] = {luma, luma};
    sampling[1] = sampling[2] = {chroma, chroma};
    return sampling;
}

// Luma 2 with chroma 1, all components at 1, and luma 1 with chroma 2.
const TComponentSamplings kNormal = SamplingOf(2, 1);
const TComponentSamplings kHigh = SamplingOf(1, 1);
const TComponentSamplings kLow = SamplingOf(1, 2);

TEST(PlanRun, SamplingAndColourCountByModeAndSource)
{
    // Two zero tables give the source a non-empty table list.
    const std::vector<TQuantTable> sourceTables(2, TQuantTable{});
    const std::vector<TQuantTable> noTables;
    struct Case {
        std::string name;
        TCompressionMode mode;
        std::optional<TComponentSamplings> sourceSampling;
        const std::vector<TQuantTable>* tables;
        int32_t width, height, colours;
        TComponentSamplings expected;
        int expectedCounts;  // times the colours were counted
    };
    // Free mode keeps the document's sampling. Original mode takes the source sampling when the
    // source has tables, and keeps its own when there is no source sampling. With no tables, or a
    // null table list, it judges the picture instead: 127 × 128 is taken as high without counting,
    // while 128 × 128 counts colours. Then 256 colours or fewer give high and 257 give normal.
    const Case cases[] = {
        {"free keeps the document's", cmFree, kLow, &noTables, 400, 300, 100, kNormal, 0},
        {"original takes the source's", cmOriginal, kLow, &sourceTables, 400, 300, 100, kLow, 0},
        {"original without a source document keeps its own", cmOriginal, std::nullopt, &sourceTables, 400, 300, 100,
         kNormal, 0},
        {"original, no tables, small picture: high", cmOriginal, kLow, &noTables, 127, 128, 100000, kHigh, 0},
        {"original, no tables, at the size limit: counted", cmOriginal, kLow, &noTables, 128, 128, 100000, kNormal, 1},
        {"original, no tables, few colours: high", cmOriginal, std::nullopt, &noTables, 400, 300, 256, kHigh, 1},
        {"original, no tables, many colours: normal", cmOriginal, kHigh, nullptr, 400, 300, 257, kNormal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGProfile run;
        run.CompressionMode = c.mode;
        int counts = 0;
        TRunPlanInput input;
        // In these cases Run and Document point at the same profile.
        input.Run = &run;
        input.Document = &run;
        input.Sampling = kNormal;
        input.SourceSampling = c.sourceSampling;
        input.SourceTables = c.tables;
        input.Width = c.width;
        input.Height = c.height;
        // The callback records each call, so the test sees whether colours were counted at all.
        input.CountColours = [&] {
            ++counts;
            return c.colours;
        };
        const TRunPlan plan = PlanRun(input);
        EXPECT_EQ(plan.Sampling, c.expected);
        EXPECT_EQ(counts, c.expectedCounts);
        // The forward settings must carry the chosen sampling and the picture size unchanged.
        EXPECT_EQ(plan.Forward.Sampling[0], (TComponentSampling{c.expected[0].Horizontal, c.expected[0].Vertical}));
        EXPECT_EQ(plan.Forward.Sampling[1], (TComponentSampling{c.expected[1].Horizontal, c.expected[1].Vertical}));
        EXPECT_EQ(plan.Forward.Width, c.width);
        EXPECT_EQ(plan.Forward.Height, c.height);
    }
}

TEST(PlanRun, MasksPrefilterAndStreamSwitches)
{
    struct Case {
        std::string name;
        TCompressionMode mode;
        bool selective;
        int32_t filter, strength;
        bool progressive, grey;
        bool mask, selectiveTables, prefiltered;
    };
    // Selective compression draws the mask in both modes but builds selective tables only in free
    // mode. Prefiltering needs both a filter kind and a non-zero strength. Progressive and
    // greyscale pass straight into the plan.
    const Case cases[] = {
        {"plain", cmFree, false, 0, 0, false, false, false, false, false},
        {"selective in free mode", cmFree, true, 0, 0, false, false, true, true, false},
        {"selective in original mode draws the mask only", cmOriginal, true, 0, 0, false, false, true, false, false},
        {"prefilter with a strength", cmFree, false, 2, 30, true, false, false, false, true},
        {"prefilter at strength 0 is off", cmFree, false, 2, 0, false, true, false, false, false},
        {"a strength without a kind is off", cmFree, false, 0, 30, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGProfile run;
        run.CompressionMode = c.mode;
        run.SelectiveCompression = c.selective;
        run.ActiveFilter = c.filter;
        run.FilterValue = c.strength;
        run.ProgressiveEncoding = c.progressive;
        run.Grayscale = c.grey;
        // Source tables are given and no CountColours callback is set; original mode with tables
        // does not count colours in the first test.
        const std::vector<TQuantTable> tables(2, TQuantTable{});
        TRunPlanInput input;
        input.Run = &run;
        input.Document = &run;
        input.Sampling = kNormal;
        input.SourceTables = &tables;
        input.Width = 64;
        input.Height = 48;
        const TRunPlan plan = PlanRun(input);
        EXPECT_EQ(plan.DrawSelectionMask, c.mask);
        EXPECT_EQ(plan.SelectiveQuantization, c.selectiveTables);
        EXPECT_EQ(plan.Prefiltered, c.prefiltered);
        EXPECT_EQ(plan.Progressive, c.progressive);
        EXPECT_EQ(plan.Forward.Greyscale, c.grey);
    }
}

TEST(PlanRun, TablesFollowTheRunLevelsAndTheDocumentsSelectedArea)
{
    // The document's selected-area levels are 90. The run copies the document and lowers only its
    // base levels to 20.
    TJPEGProfile document;
    document.SelectiveCompression = true;
    document.SelLumQuality = 90;
    document.SelChromQuality = 90;
    TJPEGProfile run = document;
    run.CompressionMode = cmFree;
    run.LumQuality = 20;
    run.ChromQuality = 20;
    TRunPlanInput input;
    input.Run = &run;
    input.Document = &document;
    input.Sampling = kNormal;
    input.Width = 64;
    input.Height = 48;
    const TRunPlan plan = PlanRun(input);

    // The expected slots take the base levels from the run and the selected-area levels from the
    // document.
    TQuantSetupInput expected;
    expected.Mode = cmFree;
    expected.LumQuality = 20;
    expected.ChromQuality = 20;
    expected.Selective = true;
    expected.SelLumQuality = 90;
    expected.SelChromQuality = 90;
    EXPECT_EQ(plan.Tables.EncoderTables(), SetupQuantTables(expected).EncoderTables());
    // The run's own selected levels count for nothing: the document's are the selected area's.
    run.SelLumQuality = run.SelChromQuality = 10;
    EXPECT_EQ(PlanRun(input).Tables.EncoderTables(), plan.Tables.EncoderTables());
}

}  // namespace
}  // namespace lumbrisk
