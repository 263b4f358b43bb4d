#include "engine/unavailable_steps.h"

#include <algorithm>

#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

constexpr const char* kNotYet = " not available in this program yet";

}  // namespace

std::string TargetSearchUnavailableText(bool ratio)
{
    return std::string("The target ") + (ratio ? "ratio" : "size") + " search is" + kNotYet;
}

std::string UnavailableRunStep(const TJPEGImage& document, const TJPEGProfile& run)
{
    const bool selective = run.SelectiveCompression;
    // Without a finished unit every block is in the base area, which is the plain run.
    const bool anyUnit = std::any_of(document.SelectionUnits.begin(), document.SelectionUnits.end(),
                                     [](const TSelectionUnit& unit) { return unit.Finished; });
    if (selective && run.CompressionMode == cmFree && anyUnit)
        return std::string("Selective compression is") + kNotYet;
    const bool basePrefilter = run.ActiveFilter > 0 && run.FilterValue > 0;
    const bool selectedPrefilter = selective && run.SelActiveFilter > 0 && run.SelFilterValue > 0;
    if (basePrefilter || selectedPrefilter)
        return std::string("Prefilters are") + kNotYet;
    if (!document.Overlays.empty())
        return std::string("Watermarks are") + kNotYet;
    return {};
}

}  // namespace lumbrisk
