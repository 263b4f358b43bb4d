/*
 * Turns a stored arrangement number into a TArrangement and places the source view, spacer and
 * result view in the client area. The views share the height left above the status bar, and the
 * two halves are cut across the width or the height.
 */
#include "editor/image_layout.h"

#include <algorithm>

namespace lumbrisk {

std::optional<TArrangement> ArrangementOfSetting(int value)
{
    // Checked before the cast so that a stored value outside 0..2 yields no arrangement instead of
    // an enum with no case below.
    if (value < 0 || value > 2)
        return std::nullopt;
    return static_cast<TArrangement>(value);
}

TImageLayout LayOutImageViews(TArrangement arrangement, int clientWidth, int clientHeight, int statusBarHeight)
{
    // A status bar taller than the client area leaves a views height of 0, not a negative one.
    const int viewsHeight = std::max(0, clientHeight - statusBarHeight);
    TImageLayout layout;
    switch (arrangement) {
    case TArrangement::Horizontal: {
        const int half = std::max(0, (clientWidth - kSpacerSize) / 2);
        // Example: clientWidth 205 gives half (205 - 10) / 2 = 97 and spacer 205 - 194 = 11, so
        // the result view runs from 108 to 205. A width under 10 gives half 0, and the spacer
        // takes the whole width.
        const int spacer = std::max(0, clientWidth - 2 * half);
        layout.Source = {0, 0, half, viewsHeight};
        layout.Spacer = {half, 0, half + spacer, viewsHeight};
        layout.Result = {half + spacer, 0, 2 * half + spacer, viewsHeight};
        break;
    }
    case TArrangement::Vertical: {
        const int half = std::max(0, (viewsHeight - kSpacerSize) / 2);
        const int spacer = std::max(0, viewsHeight - 2 * half);
        layout.Source = {0, 0, clientWidth, half};
        layout.Spacer = {0, half, clientWidth, half + spacer};
        layout.Result = {0, half + spacer, clientWidth, 2 * half + spacer};
        break;
    }
    case TArrangement::ResultOnly:
        layout.SourceShown = false;
        layout.Result = {0, 0, clientWidth, viewsHeight};
        break;
    }
    return layout;
}

}  // namespace lumbrisk
