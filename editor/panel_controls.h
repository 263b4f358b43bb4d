// The controls the main window's panels are built from: a small button with its description as
// tooltip and accessible name, and a slider row with a caption, a one-step up-down and a read-only
// box that shows the slider's position.
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumbrisk {

class THighlightSlider;

QToolButton* MakePanelButton(const QString& text, const QString& description, const QString& objectName);

struct TSliderRow {
    QLabel* Caption = nullptr;  // none when another control names the row
    THighlightSlider* Slider = nullptr;
    QToolButton* Down = nullptr;
    QToolButton* Up = nullptr;
    QLineEdit* Box = nullptr;

    void SetEnabled(bool enabled) const;
    // The caption, slider, down, up and box in that order from `column` on.
    void AddTo(QGridLayout& grid, int row, int column = 0) const;
};

// The slider is named `<stem>TrackBar`, its buttons `<stem>Down` and `<stem>Up` and its box
// `<stem>Edit`; `description` is their accessible name. The box follows the slider's value.
TSliderRow MakeSliderRow(const QString& caption, const QString& stem, const QString& description, int minimum,
                         int maximum, int length);

}  // namespace lumbrisk
