// The toolbars' layout in the settings store: one subkey per toolbar under "Toolbars\", named
// after the toolbar, with "Visible" (boolean) and "DockedTo" (0 top, 1 left, 2 right,
// 3 bottom).
#pragma once

#include <vector>

#include "common/settings_store.h"

class QMainWindow;
class QToolBar;

namespace lumbrisk {

// Shows, hides and docks each toolbar as stored; toolbars without stored values keep theirs.
void RestoreToolbarLayout(QMainWindow& window, const std::vector<QToolBar*>& toolbars, TSettingsStore& store);

// Writes every toolbar's values; the caller saves the store.
void StoreToolbarLayout(const QMainWindow& window, const std::vector<QToolBar*>& toolbars, TSettingsStore& store);

}  // namespace lumbrisk
