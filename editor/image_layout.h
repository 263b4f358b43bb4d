// Where the image window's source view, spacer and result view go for each arrangement, given
// the window's client size and the status bar's height. Halves are truncated; the spacer takes
// the odd pixel, so both views always have the same size.
#pragma once

#include <optional>

#include "common/geometry.h"

namespace lumbrisk {

inline constexpr int kSpacerSize = 10;

enum class TArrangement { Horizontal = 0, Vertical = 1, ResultOnly = 2 };

// The arrangement a stored setting names; none for a value outside the three.
std::optional<TArrangement> ArrangementOfSetting(int value);

struct TImageLayout {
    TRect Source;
    TRect Spacer;
    TRect Result;
    // Result only hides the source view and the spacer.
    bool SourceShown = true;
};

TImageLayout LayOutImageViews(TArrangement arrangement, int clientWidth, int clientHeight, int statusBarHeight);

}  // namespace lumbrisk
