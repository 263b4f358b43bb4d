#include "editor/picture_view.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include "editor/display_picture.h"

namespace lumbrisk {

namespace {

constexpr int kScrollBarExtent = 12;
// One arrow-key or scroll-bar arrow step; the wheel moves three of them.
constexpr int kScrollStep = 16;

// A triangle pointing along `arrow`, centred in `box`.
QPolygon ArrowTriangle(const QRect& box, Qt::ArrowType arrow)
{
    const QPoint centre = box.center();
    const int half = std::max(2, std::min(box.width(), box.height()) / 4);
    switch (arrow) {
    case Qt::UpArrow:
        return QPolygon(
            {centre + QPoint(-half, half / 2), centre + QPoint(half, half / 2), centre + QPoint(0, -half / 2 - 1)});
    case Qt::DownArrow:
        return QPolygon(
            {centre + QPoint(-half, -half / 2), centre + QPoint(half, -half / 2), centre + QPoint(0, half / 2 + 1)});
    case Qt::LeftArrow:
        return QPolygon(
            {centre + QPoint(half / 2, -half), centre + QPoint(half / 2, half), centre + QPoint(-half / 2 - 1, 0)});
    default:
        return QPolygon(
            {centre + QPoint(-half / 2, -half), centre + QPoint(-half / 2, half), centre + QPoint(half / 2 + 1, 0)});
    }
}

// The platform style with thinner scroll bars, drawn flat: the platform's gradients cost a few
// milliseconds a frame, partly handed to threads and waited for, and both views repaint their
// bars on every zoom step. The parts keep the platform style's places.
class TThinBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kScrollBarExtent;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette& palette = bar->palette;
        const bool enabled = (bar->state & State_Enabled) != 0 && bar->maximum > bar->minimum;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        auto pressed = [bar](SubControl part) {
            return (bar->activeSubControls & part) != 0 && (bar->state & State_Sunken) != 0;
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(bar->rect, palette.color(QPalette::Midlight));
        const QColor frame = palette.color(QPalette::Mid);
        const struct {
            SubControl Part;
            Qt::ArrowType Arrow;
        } buttons[] = {{SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow},
                       {SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow}};
        for (const auto& button : buttons) {
            const QRect box = subControlRect(CC_ScrollBar, bar, button.Part, widget);
            if (box.isEmpty())
                continue;
            painter->fillRect(box, palette.color(pressed(button.Part) ? QPalette::Mid : QPalette::Button));
            painter->setPen(frame);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(enabled ? QPalette::ButtonText : QPalette::Mid));
            painter->drawPolygon(ArrowTriangle(box, button.Arrow));
        }
        const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (enabled && !slider.isEmpty()) {
            painter->fillRect(slider, palette.color(pressed(SC_ScrollBarSlider) ? QPalette::Mid : QPalette::Button));
            painter->setPen(frame);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(slider.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

}  // namespace

TPictureView::TPictureView(QWidget* parent) : QAbstractScrollArea(parent), BarStyle_(new TThinBarStyle)
{
    BarStyle_->setParent(this);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // The picture covers the viewport or paints the background itself, so the system never
    // needs to erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setStyle(BarStyle_);
        bar->setTracking(true);
        bar->setSingleStep(kScrollStep);
    }
    UpdateScrollRanges();
}

TPictureView::~TPictureView() = default;

void TPictureView::SetPicture(const TDisplayPicture* picture)
{
    Picture_ = picture;
    viewport()->update();
}

void TPictureView::RefreshPicture()
{
    viewport()->update();
}

void TPictureView::SetControlSize(QSize size)
{
    if (size == ControlSize_)
        return;
    ControlSize_ = size;
    UpdateScrollRanges();
    viewport()->update();
}

QSize TPictureView::ClientSize() const
{
    // Worked out from the control rather than read from the viewport: the scroll area shows
    // and hides its bars only after the event loop runs, and the zoom rules need the client
    // the new control size will leave at once.
    const QSize largest = maximumViewportSize();
    bool horizontal = ControlSize_.width() > largest.width();
    bool vertical = ControlSize_.height() > largest.height();
    // A bar along one side may make the other direction too short as well.
    vertical = vertical || (horizontal && ControlSize_.height() > largest.height() - kScrollBarExtent);
    horizontal = horizontal || (vertical && ControlSize_.width() > largest.width() - kScrollBarExtent);
    return {largest.width() - (vertical ? kScrollBarExtent : 0),
            largest.height() - (horizontal ? kScrollBarExtent : 0)};
}

QPoint TPictureView::ScrollPosition() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TPictureView::SetScrollPosition(QPoint position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void TPictureView::UpdateScrollRanges()
{
    const QSize client = ClientSize();
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    horizontal->setRange(0, std::max(0, ControlSize_.width() - client.width()));
    horizontal->setPageStep(std::max(1, client.width()));
    vertical->setRange(0, std::max(0, ControlSize_.height() - client.height()));
    vertical->setPageStep(std::max(1, client.height()));
}

void TPictureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

void TPictureView::scrollContentsBy(int dx, int dy)
{
    // Moves the pixels already shown and repaints only the strips that come into view.
    viewport()->scroll(dx, dy);
    emit Scrolled(ScrollPosition());
}

void TPictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QPoint scroll = ScrollPosition();
    const QRect control(-scroll, ControlSize_);
    // Background only where the control does not reach.
    const QRegion background = event->region() - QRegion(control);
    const QColor backgroundColour = palette().color(QPalette::Window);
    for (const QRect& rect : background)
        painter.fillRect(rect, backgroundColour);
    if (Picture_ == nullptr || Picture_->Empty()) {
        for (const QRect& rect : event->region() & control)
            painter.fillRect(rect, backgroundColour);
        return;
    }
    painter.translate(-scroll);
    // Part by part: a diagonal scroll exposes two strips, not their bounding rectangle.
    for (const QRect& rect : event->region())
        Picture_->Draw(painter, ControlSize_, rect.translated(scroll), FrameScratch_);
}

}  // namespace lumbrisk
