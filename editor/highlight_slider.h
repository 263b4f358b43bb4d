// A slider that marks a stretch of its range with a bar beside the groove, as the compression
// panel shows the span a level or band covers.
#pragma once

#include <QSlider>

#include "editor/compression_panel_rules.h"

namespace lumbrisk {

class THighlightSlider : public QSlider {
    Q_OBJECT

public:
    explicit THighlightSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // In slider positions; an empty stretch (From == To) draws nothing.
    void SetHighlight(TSliderHighlight highlight);
    TSliderHighlight Highlight() const { return Highlight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSliderHighlight Highlight_;
};

}  // namespace lumbrisk
