// The Compression panel of the main window: the luma and chroma levels of the base and the
// selected area (tabs "Base" and "Selected"), the selection threshold, the five-band detail
// equalizer of the current tab and the target value. It edits the document of one image window
// at a time; each edit is written at once and reported to the window with MarkChanged when the
// stored value really changed. Controls whose values do not apply are disabled.
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "editor/image_form.h"
#include "editor/window_edit.h"
#include "editor/panel_controls.h"
#include "engine/document_settings.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace lumbrisk {

class THighlightSlider;

class TCompressionPanel : public QWidget {
    Q_OBJECT

public:
    explicit TCompressionPanel(QWidget* parent = nullptr);

    // The window whose document the panel edits, or nullptr for none (everything disabled);
    // the controls are set from it at once. A window that closes counts as none.
    void Bind(TImageForm* window);
    TImageForm* Window() const { return Binding_.Window(); }
    // Sets every control from the bound document and applies the enabling rules, reporting no
    // change to the window. Call after the document's settings changed elsewhere (a profile, a
    // menu command, the interface mode).
    void Refresh();

    // The tab shown; choosing one swaps the level pages and the equalizer's band set.
    TSettingsArea CurrentTab() const;
    void SetCurrentTab(TSettingsArea area);

    // Whether the equalizer part and the tab strip are shown (stored by the main window as
    // "ComprEqVisible" and "ComprTabVisible").
    bool EqualizerVisible() const { return EqualizerVisible_; }
    void SetEqualizerVisible(bool visible);
    bool TabsVisible() const { return TabsVisible_; }
    void SetTabsVisible(bool visible);

signals:
    void CurrentTabChanged(lumbrisk::TSettingsArea area);
    void EqualizerVisibleChanged(bool visible);
    void TabsVisibleChanged(bool visible);
    // After each edit that marked the window changed.
    void DocumentChanged(lumbrisk::TImageForm* window);

private:
    // The five level sliders, in the order of kLevelNames in the source.
    enum TLevel : int { BaseLuma, BaseChroma, SelectedLuma, SelectedChroma, Threshold, LevelCount };
    static constexpr int kBandCount = 5;

    QWidget* BuildLevelPage(TSettingsArea area);
    QWidget* BuildEqualizer();
    QWidget* BuildTarget();
    void AddLevelRow(QGridLayout& grid, int row, TLevel level);

    void OnLevelMoved(TLevel level, int position);
    void OnTieToggled(TSettingsArea area, bool tied);
    void OnBandMoved(int band, int position);
    void OnTargetEdited(const QString& text);
    void OnUnitChosen(int index);
    void OnHoldToggled(bool held);
    void OnTabChosen(int index);
    void ResetGroup(int group);

    // Stores a level slider's position in the document.
    void StoreLevel(TLevel level, int position);
    // Whether a level slider applies to the bound document now.
    bool LevelUsable(TLevel level) const;
    bool PanelUsable() const;
    void ShowLevels();
    void ShowBands();
    void ShowTarget();
    void ApplyEnabling();
    void UpdateHighlights();
    // Runs `change` through EditWindowDocument and reports a marked change.
    void Change(const std::function<bool(TJPEGImage&)>& change);

    TWindowBinding Binding_;
    bool Updating_ = false;
    bool EqualizerVisible_ = true;
    bool TabsVisible_ = true;
    // Which level sliders applied at the last enabling, so one that comes back while tied can
    // take its partner's position.
    std::array<bool, LevelCount> LevelWasUsable_{};

    QToolButton* TabsHideButton_;
    QTabBar* Tabs_;
    QStackedWidget* Pages_;
    QWidget* SelectedPage_ = nullptr;
    std::array<TSliderRow, LevelCount> Levels_{};
    std::array<QToolButton*, 2> TieButtons_{};
    QToolButton* BaseResetButton_ = nullptr;
    QToolButton* SelectedResetButton_ = nullptr;
    QToolButton* EqualizerHideButton_;
    QWidget* Equalizer_;
    std::array<THighlightSlider*, kBandCount> Bands_{};
    QToolButton* EqualizerResetButton_ = nullptr;
    QLineEdit* TargetEdit_ = nullptr;
    QLabel* TargetUnitLabel_ = nullptr;
    QComboBox* TargetUnitCombo_ = nullptr;
    QToolButton* HoldTargetButton_ = nullptr;
};

}  // namespace lumbrisk
