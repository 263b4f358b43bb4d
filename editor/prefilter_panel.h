// The Image Prefiltering panel of the main window: per area (tabs "Base" and "Selected") one
// active prefilter out of five, each kind's level and the radius. It edits the document of one
// image window at a time; an edit is written at once and reported to the window with MarkChanged
// when it changes what the encoder does.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QWidget>

#include "editor/image_form.h"
#include "editor/window_edit.h"
#include "editor/panel_controls.h"
#include "engine/document_settings.h"

class QTabBar;
class QToolButton;

namespace lumbrisk {

class TPrefilterPanel : public QWidget {
    Q_OBJECT

public:
    // Prefilter kinds 1..5, in the order of the buttons.
    static constexpr int kKindCount = 5;
    // The engine and the profile files take radii 1..8.
    static constexpr int kMinRadius = 1;
    static constexpr int kMaxRadius = 8;

    explicit TPrefilterPanel(QWidget* parent = nullptr);

    // The window whose document the panel edits, or nullptr for none (everything disabled);
    // the controls are set from it at once. A window that closes counts as none.
    void Bind(TImageForm* window);
    TImageForm* Window() const { return Binding_.Window(); }
    // Sets every control from the bound document and applies the enabling rules, reporting no
    // change to the window.
    void Refresh();

    // The area whose prefilter the panel shows.
    TSettingsArea CurrentTab() const;
    void SetCurrentTab(TSettingsArea area);

signals:
    void CurrentTabChanged(lumbrisk::TSettingsArea area);
    // After each edit that marked the window changed.
    void DocumentChanged(lumbrisk::TImageForm* window);

private:
    void OnFilterToggled(int kind, bool on);
    void OnLevelMoved(int kind, int position);
    void OnRadiusMoved(int radius);
    void OnTabChosen(int index);
    // Makes `kind` (0 none) the current area's filter, with `level` as its strength when given.
    void SwitchFilter(int kind, std::optional<int> level);
    void Reset();
    bool PanelUsable() const;
    void ApplyEnabling(int activeKind);
    void Change(const std::function<bool(TJPEGImage&)>& change);

    // Cleared by the window's destroyed signal, as the compression panel's.
    TWindowBinding Binding_;
    bool Updating_ = false;

    QTabBar* Tabs_;
    std::array<QToolButton*, kKindCount> FilterButtons_{};
    std::array<TSliderRow, kKindCount> Levels_{};
    TSliderRow Radius_;
    QToolButton* ResetButton_;
};

}  // namespace lumbrisk
