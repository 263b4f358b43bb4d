// The start-up splash of editor mode, shown before the main window is created and closed by
// the main window's first idle moment.
#pragma once

#include <memory>

#include <QWidget>

#include "common/message_boxes.h"
#include "common/settings_store.h"

namespace lumbrisk {

inline constexpr std::string_view kFewColorsWarning =
    "Current graphics mode cannot display a great number of colors to view images properly.   We recommend you "
    "to change the 16 bit (Hi-Color) or 24(32) bit (True Color) graphics mode.";

// Warns once (unless suppressed, value "ClrMes") when the screen shows fewer than 15 bits per
// pixel; then, when "DisplaySplash" is true (the default), shows the splash centred on the
// primary screen, fading in over 200 ms, and returns it. Null when no splash is wanted.
std::unique_ptr<QWidget> ShowStartSplash(TSettingsStore& store, TMessageBoxes& messageBoxes);

}  // namespace lumbrisk
