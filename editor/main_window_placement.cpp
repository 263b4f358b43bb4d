/*
 * Restores the main window's maximized state, position and size from the settings store at start
 * and writes them back at exit, each function first opening the program key. The header's comments
 * already give the order of checks.
 */
#include "editor/main_window_placement.h"

#include <QWidget>

namespace lumbrisk {

void RestoreMainWindowPlacement(QWidget& window, TSettingsStore& store, const TPrefsRecord& preferences)
{
    store.Open(kLumbriskKeyPath);
    // A restored maximized state returns before any stored bounds are read, so the stored normal
    // bounds are not applied in that case.
    if (preferences.SaveWindowSize && store.ReadBool("MainFormMaximized", false)) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    // On a first run nothing was stored yet, so the window keeps the geometry it already has.
    if (preferences.FirstRun)
        return;
    QRect bounds = window.geometry();
    if (preferences.SaveWindowPos)
        bounds.moveTo(store.ReadInteger("MainFormLeft", bounds.left()), store.ReadInteger("MainFormTop", bounds.top()));
    if (preferences.SaveWindowSize)
        bounds.setSize(
            {store.ReadInteger("MainFormWidth", bounds.width()), store.ReadInteger("MainFormHeight", bounds.height())});
    window.setGeometry(bounds);
}

void StoreMainWindowPlacement(const QWidget& window, TSettingsStore& store)
{
    store.Open(kLumbriskKeyPath);
    store.WriteBool("MainFormMaximized", window.isMaximized());
    // A maximized or minimized geometry is not the normal placement, so returning here leaves the
    // bounds stored at an earlier exit as they were.
    if (window.isMaximized() || window.isMinimized())
        return;
    const QRect bounds = window.geometry();
    store.WriteInteger("MainFormTop", bounds.top());
    store.WriteInteger("MainFormLeft", bounds.left());
    store.WriteInteger("MainFormWidth", bounds.width());
    store.WriteInteger("MainFormHeight", bounds.height());
}

}  // namespace lumbrisk
