/*
 * Saves and restores each toolbar's visibility and dock side in its own settings subkey, named
 * after the toolbar's object name. Docks are stored as their index in kDocks, so both functions
 * rely on that table's order.
 */
#include "editor/toolbar_layout.h"

#include <array>

#include <QMainWindow>
#include <QToolBar>

namespace lumbrisk {

namespace {

// Dock areas by their stored number.
constexpr std::array<Qt::ToolBarArea, 4> kDocks{Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                                Qt::BottomToolBarArea};

std::string KeyOf(const QToolBar& toolbar)
{
    // The object name is the only thing that tells the subkeys apart.
    return std::string(kToolbarsKeyPath) + toolbar.objectName().toStdString();
}

}  // namespace

void RestoreToolbarLayout(QMainWindow& window, const std::vector<QToolBar*>& toolbars, TSettingsStore& store)
{
    for (QToolBar* toolbar : toolbars) {
        store.Open(KeyOf(*toolbar));
        if (store.ValueExists("DockedTo")) {
            const int dock = store.ReadInteger("DockedTo", 0);
            // An out-of-range stored number is ignored, and the toolbar stays where it is.
            if (dock >= 0 && dock < static_cast<int>(kDocks.size()))
                window.addToolBar(kDocks[static_cast<std::size_t>(dock)], toolbar);
        }
        if (store.ValueExists("Visible"))
            toolbar->setVisible(store.ReadBool("Visible", true));
    }
}

void StoreToolbarLayout(const QMainWindow& window, const std::vector<QToolBar*>& toolbars, TSettingsStore& store)
{
    for (QToolBar* toolbar : toolbars) {
        store.Open(KeyOf(*toolbar));
        store.WriteBool("Visible", !toolbar->isHidden());
        const Qt::ToolBarArea area = window.toolBarArea(toolbar);
        // An area outside kDocks, such as NoToolBarArea, writes no DockedTo, so any older value
        // stays.
        for (std::size_t dock = 0; dock < kDocks.size(); ++dock)
            if (kDocks[dock] == area)
                store.WriteInteger("DockedTo", static_cast<int32_t>(dock));
    }
}

}  // namespace lumbrisk
