// The image window's two-panel status bar: the source panel (the first half of the width) and
// the result panel, each drawn by hand from text runs (editor/size_figures.h) after a 16-pixel
// picture, with a raised or lowered bevel.
#pragma once

#include <vector>

#include <QWidget>

#include "editor/image_layout.h"
#include "editor/size_figures.h"

namespace lumbrisk {

class TImageStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TImageStatusBar(QWidget* parent = nullptr);

    // Repaints with these contents. `arrangement` and `quickCompare` choose the panels' pictures.
    void Show(std::vector<TPanelRun> sourceRuns, std::vector<TPanelRun> resultRuns, const TSizeFigures& figures,
              TArrangement arrangement, bool quickCompare);

    // A line about the source that the panels have no room for (a damaged source), read out
    // with the figures; empty for none.
    void SetSourceNote(const QString& note);

    QString SourceText() const;
    QString ResultText() const;
    bool SourceRaised() const { return Figures_.SourceRaised; }
    bool ResultRaised() const { return Figures_.ResultRaised; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The figures as assistive technology reads them.
    void UpdateAccessibleText();
    void PaintPanel(class QPainter& painter, const QRect& area, const std::vector<TPanelRun>& runs, bool raised,
                    bool result) const;

    std::vector<TPanelRun> SourceRuns_;
    std::vector<TPanelRun> ResultRuns_;
    TSizeFigures Figures_;
    TArrangement Arrangement_ = TArrangement::Horizontal;
    bool QuickCompare_ = false;
    QString SourceNote_;
};

}  // namespace lumbrisk
