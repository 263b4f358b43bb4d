// What one encoder run is made of, decided from its parameters and its source before a pixel
// is touched: the quantization tables, the component sampling, which masks are drawn and how
// the rows reach the encoder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "codec/jpeg_forward_path.h"
#include "engine/document_settings.h"
#include "engine/profile.h"
#include "engine/quant_tables.h"

namespace lumbrisk {

struct TRunPlanInput {
    const TJPEGProfile* Run = nullptr;       // the run's parameters (a target search's attempt)
    const TJPEGProfile* Document = nullptr;  // the document's own: the selected area's levels
    TComponentSamplings Sampling{};          // the document's
    // The Original mode's: the sampling of the document the picture came from, when it is
    // another document, and the tables of the source stream (empty for other sources).
    std::optional<TComponentSamplings> SourceSampling;
    const std::vector<TQuantTable>* SourceTables = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    // Asked only when the Original mode has no source tables to take the precision from.
    std::function<int32_t()> CountColours;
};

struct TRunPlan {
    TQuantSlots Tables;
    // The sampling the document takes for this run and keeps (the Original mode's choice);
    // unchanged from the input's otherwise.
    TComponentSamplings Sampling{};
    TForwardSettings Forward;
    bool DrawSelectionMask = false;      // selective compression: the units become a mask
    bool SelectiveQuantization = false;  // the mask also becomes block masks for the tables
    bool Prefiltered = false;            // the rows pass the run's prefilter on their way
    bool Progressive = false;
};

// Throws EJPEG where the table set-up does (a table slot out of range).
TRunPlan PlanRun(const TRunPlanInput& input);

}  // namespace lumbrisk
