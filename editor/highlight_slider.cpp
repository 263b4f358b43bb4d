/*
 * Draws a bar beside a slider's groove over the stretch between two slider positions. SetHighlight
 * stores the stretch and asks for a repaint only when it differs from the current one. paintEvent
 * lets QSlider draw first, then maps both ends through the style's groove and handle rectangles to
 * handle-centre pixels. It fills a 3-pixel bar there in the palette's highlight colour, taken from
 * the disabled colour group while the slider is disabled.
 */
#include "editor/highlight_slider.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace lumbrisk {

namespace {

constexpr int kBarThickness = 3;

}  // namespace

THighlightSlider::THighlightSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void THighlightSlider::SetHighlight(TSliderHighlight highlight)
{
    if (highlight == Highlight_)
        return;
    Highlight_ = highlight;
    update();
}

void THighlightSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (Highlight_.From == Highlight_.To)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int handleLength = horizontal ? handle.width() : handle.height();
    // Pixels the handle's centre can travel: the groove length less one handle, since the centre
    // stays half a handle in from each end.
    const int span = (horizontal ? groove.width() : groove.height()) - handleLength;
    // The centre of the handle at a position, in widget pixels along the slider.
    auto pixelOf = [&](int position) {
        // sliderPositionFromValue maps the value into 0..span and mirrors it when upsideDown; e.g.
        // range 0 to 100, span 200, value 25 gives 50, to which the groove start and half the
        // handle are added.
        return (horizontal ? groove.left() : groove.top()) + handleLength / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), position, span, option.upsideDown);
    };
    const int first = pixelOf(Highlight_.From);
    const int last = pixelOf(Highlight_.To);
    const int start = std::min(first, last);
    // The ends may come in either order; min and abs make the bar start at the smaller pixel with
    // a positive length.
    const int length = std::abs(last - first);
    // Beside the groove, clear of the handle, so the handle never hides it.
    const QRect bar = horizontal
                          ? QRect(start, std::min(height() - kBarThickness, handle.bottom() + 1), length, kBarThickness)
                          : QRect(std::min(width() - kBarThickness, handle.right() + 1), start, kBarThickness, length);
    QPainter painter(this);
    painter.fillRect(bar, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));
}

}  // namespace lumbrisk
