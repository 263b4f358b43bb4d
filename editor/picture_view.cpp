#include "editor/picture_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>

#include "editor/display_picture.h"

namespace lumbrisk {

namespace {

constexpr int kScrollBarExtent = 12;
// One arrow-key or scroll-bar arrow step; the wheel moves three of them.
constexpr int kScrollStep = 16;

// The platform style with thinner scroll bars.
class TThinBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kScrollBarExtent;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

}  // namespace

TPictureView::TPictureView(QWidget* parent)
    : QAbstractScrollArea(parent), BarStyle_(new TThinBarStyle)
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
