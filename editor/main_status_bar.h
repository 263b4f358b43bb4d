// The main window's status bar: panel 0 shows hints, panel 1 the active picture's source
// description (a click asks for Image Information), panel 2 progress or the processing state,
// panel 3 two state icons.
#pragma once

#include <string>

#include <QStatusBar>

class QLabel;

namespace lumbrisk {

// Widths of panels 0 and 1 for a bar `barWidth` pixels wide; panels 2 and 3 take the last
// 200 pixels. Panel 1 gets 40 % of the rest (halves to even) but at most `sourceCap` pixels:
// 160, or the width its text needs in a font wider than the one that figure was made for.
struct TStatusPanelWidths {
    int Hints;
    int Source;
};
TStatusPanelWidths StatusPanelWidths(int barWidth, int sourceCap = 160);

enum class TStatusIcons { Idle, Busy, BatchInBackground };

class TStatusProgressPanel;
class TStatusIconsPanel;

class TMainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit TMainStatusBar(QWidget* parent = nullptr);

    void ShowHint(const QString& hint);
    // What panel 0 shows while no hint does (the active picture's damaged source); empty: nothing.
    void ShowNote(const QString& note);
    // "Source: [WIDTHxHEIGHT]xBITS FORMAT"; empty text clears the panel.
    void ShowSource(const QString& description);
    // A bar filled to `percent` labelled with `operation`, or with percent < 0 the state text
    // ("Done.", or "Changed" in navy when `changed`); no window: nothing.
    // `passPercent`, when not negative, is drawn as thin bars above and below the main one.
    void ShowProgress(const QString& operation, int percent, int passPercent = -1);
    void ShowState(bool hasWindow, bool changed);
    void ShowIcons(TStatusIcons icons);

    QString HintText() const;
    QString SourceText() const;
    QString StateText() const;

signals:
    void SourceClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Panel 1 at its width for the bar and its text.
    void FitSourcePanel();

    QString Hint_;
    QString Note_;
    QLabel* Hints_;
    QLabel* Source_;
    TStatusProgressPanel* Progress_;
    TStatusIconsPanel* Icons_;
};

}  // namespace lumbrisk
