/*
 * Builds a run plan from the run's parameters, the document's selected-area values and the source:
 * it fills the table set-up input, picks the sampling and, in Original mode, the precision, and
 * copies the flags that tell the later stages what to do.
 */
#include "engine/run_plan.h"

namespace lumbrisk {

namespace {

// Pictures below this many pixels, or with at most 256 colours, keep full chroma resolution
// when no source tables say otherwise.
constexpr int64_t kSmallPicturePixels = 16384;

}  // namespace

TRunPlan PlanRun(const TRunPlanInput& input)
{
    const TJPEGProfile& run = *input.Run;
    const TJPEGProfile& document = *input.Document;
    const auto mode = static_cast<TCompressionMode>(run.CompressionMode);

    TQuantSetupInput tables;
    tables.Mode = mode;
    tables.LumQuality = run.LumQuality;
    tables.ChromQuality = run.ChromQuality;
    tables.Bands = run.QualityEqualizerBand;
    tables.FullControl = run.EqualizerFullControl;
    // Selective tables follow the document's switch and selected-area values, not the run's copy.
    tables.Selective = document.SelectiveCompression;
    tables.SelLumQuality = document.SelLumQuality;
    tables.SelChromQuality = document.SelChromQuality;
    tables.SelBands = document.SelQualityEqualizerBand;
    tables.SourceTables = input.SourceTables;

    TRunPlan plan;
    plan.Tables = SetupQuantTables(tables);

    TDocumentSettings sampling;
    sampling.SetSampling(input.Sampling);
    if (mode == cmOriginal) {
        if (input.SourceSampling)
            sampling.SetSampling(*input.SourceSampling);
        if (input.SourceTables == nullptr || input.SourceTables->empty()) {
            // Example: 100 x 100 = 10000 pixels is below 16384, so precision 1 results without
            // CountColours being called; larger pictures count their colours.
            const bool high =
                static_cast<int64_t>(input.Width) * input.Height < kSmallPicturePixels || input.CountColours() <= 256;
            sampling.SetPrecision(high ? 1 : 0);
        }
    }
    plan.Sampling = sampling.Sampling();

    plan.Forward.Width = input.Width;
    plan.Forward.Height = input.Height;
    plan.Forward.Greyscale = run.Grayscale;
    for (int component = 0; component < 3; ++component)
        if (plan.Sampling[component].Horizontal > 0 && plan.Sampling[component].Vertical > 0)
            plan.Forward.Sampling[component] = {plan.Sampling[component].Horizontal, plan.Sampling[component].Vertical};

    plan.DrawSelectionMask = run.SelectiveCompression;
    // Per-block quantization needs cmFree mode; in other modes the selection mask is still drawn
    // but not turned into block masks.
    plan.SelectiveQuantization = run.SelectiveCompression && mode == cmFree;
    // A filter counts only when both its selection and its strength are positive.
    plan.Prefiltered = run.ActiveFilter > 0 && run.FilterValue > 0;
    plan.Progressive = run.ProgressiveEncoding;
    return plan;
}

}  // namespace lumbrisk
