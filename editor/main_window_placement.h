// The main window's size, position and maximized state kept in the settings store
// ("MainFormMaximized", "MainFormTop", "MainFormLeft", "MainFormWidth", "MainFormHeight").
#pragma once

#include "batch/preferences.h"
#include "common/settings_store.h"

class QWidget;

namespace lumbrisk {

// At start: maximized when the preferences keep the size and the window was maximized at the
// last exit; otherwise, once preferences were saved, the stored position and size as the
// preferences allow (the current values are the defaults). Reads from the program key.
void RestoreMainWindowPlacement(QWidget& window, TSettingsStore& store, const TPrefsRecord& preferences);

// At exit: the maximized state always, the bounds only while the window is in its normal
// state. Writes into the program key; the caller saves the store.
void StoreMainWindowPlacement(const QWidget& window, TSettingsStore& store);

}  // namespace lumbrisk
