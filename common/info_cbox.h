// The message box with "  Don't show this message again": its suppression through a boolean
// in the settings store, its buttons and their layout. The window itself belongs to the
// TMessageBoxes implementation.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/message_boxes.h"
#include "common/settings_store.h"

namespace lumbrisk {

inline constexpr std::string_view kDontShowAgainCaption = "  Don't show this message again";
inline constexpr int kInfoCBoxButtonWidth = 92;
inline constexpr int kInfoCBoxButtonGap = 5;
// The text wraps at the dialog width less this margin (icon column and borders).
inline constexpr int kInfoCBoxTextMargin = 78;

struct TInfoCBoxButton {
    std::string Caption;
    TModalResult Result = TModalResult::None;
};

// The buttons of a kind, left to right: 0 "&OK"; 1 "&OK", "&Cancel"; 3 "&Yes", "&No",
// "&Cancel"; 4 "&Yes", "&No". Any other kind gets the single "&OK", so the box can always be
// answered.
std::vector<TInfoCBoxButton> InfoCBoxButtons(int buttonKind);

// Left edges of `buttonCount` buttons centred as a group (92 pixels each, 5 between) in a
// client area `clientWidth` pixels wide; the smaller half of the leftover goes left.
std::vector<int> InfoCBoxButtonLefts(int buttonCount, int clientWidth);

// When the boolean `valueName` under `keyPath` in the store is true, returns None without
// showing anything. Otherwise shows the box through `messageBoxes`, writes the check box state
// back under `valueName` and returns the chosen button (Cancel when the box was closed).
// Settings failures are silent: an unreadable store shows the box, an unwritable one just
// does not remember. `store` is opened on `keyPath` and left closed.
TModalResult ShowInfoCBox(TMessageBoxes& messageBoxes, TSettingsStore& store, std::string_view text,
                          std::string_view keyPath, std::string_view valueName, int iconIndex, int buttonKind,
                          int width, int textOffset);

}  // namespace lumbrisk
