// The warning the editor gives when it starts compressing towards a target that asks for more
// than a hundredfold reduction: such a target is better met by resizing first.
#pragma once

#include <string>

#include "common/message_boxes.h"
#include "common/settings_store.h"

namespace lumbrisk {

class TJPEGImage;

// The stored flag that stops the warning from being shown again.
inline constexpr std::string_view kLowTargetWarningValueName = "Quality1";

// The two texts of the warning, an empty line between them.
std::string LowTargetWarningText();

// True when `document` holds a target, compresses in Free mode and its ratio is above 100.
bool LowTargetWarningApplies(const TJPEGImage& document);

// Shows the warning in the box with "Don't show this message again" when it applies and has
// not been turned off in `store`; returns whether it was shown.
bool ShowLowTargetWarning(TMessageBoxes& messageBoxes, TSettingsStore& store, const TJPEGImage& document);

}  // namespace lumbrisk
