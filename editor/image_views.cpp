/*
 * Owns the two display pictures and lays out the source view, the spacer and the result view by
 * arrangement, keeping both views at one control size and one scroll position. Every zoom change
 * goes through SetZoom, which resizes both controls through SizeControls and emits ZoomChanged.
 * The keep-centre variants read the leading view's centre fraction before the change and scroll
 * both views back to it afterwards. Scroll syncing relies on Following_: each view's Scrolled
 * signal is copied to the other view unless a copy or a joint move is already under way, which
 * stops the two views echoing each other's change.
 */
#include "editor/image_views.h"

#include <algorithm>

#include "editor/display_picture.h"
#include "editor/image_layout.h"
#include "editor/image_zoom.h"
#include "editor/picture_view.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

namespace {

QRect ToQRect(const TRect& rect)
{
    return {rect.Left, rect.Top, rect.Width(), rect.Height()};
}

}  // namespace

TImageViews::TImageViews(QWidget* parent)
    : QWidget(parent), Source_(new TPictureView(this)), Spacer_(new QWidget(this)), Result_(new TPictureView(this)),
      SourcePicture_(std::make_unique<TDisplayPicture>()), ResultPicture_(std::make_unique<TDisplayPicture>())
{
    Source_->setStatusTip(tr("Source image"));
    Result_->setStatusTip(tr("Result (compressed) image"));
    Spacer_->setAutoFillBackground(true);
    QPalette spacerPalette = Spacer_->palette();
    // The spacer is filled with the palette's button colour instead of the window colour.
    spacerPalette.setColor(QPalette::Window, spacerPalette.color(QPalette::Button));
    Spacer_->setPalette(spacerPalette);
    Source_->SetPicture(SourcePicture_.get());
    Result_->SetPicture(ResultPicture_.get());
    connect(Source_, &TPictureView::Scrolled, this, [this](QPoint position) { FollowScroll(Result_, position); });
    connect(Result_, &TPictureView::Scrolled, this, [this](QPoint position) { FollowScroll(Source_, position); });
    // This places the children at the widget's size at construction; resizeEvent repeats it on
    // every size change.
    ApplyLayout();
}

TImageViews::~TImageViews() = default;

void TImageViews::SetSourcePicture(const TBitmap* picture)
{
    SourcePicture_->Assign(picture);
    // A new source size changes the control size, so the controls are resized before the repaint.
    SizeControls();
    Source_->RefreshPicture();
    // In quick compare the result view paints the source picture, so it must repaint as well.
    if (SourceAsResult_)
        Result_->RefreshPicture();
}

void TImageViews::SetResultPicture(const TBitmap* picture, int halvings, QSize size)
{
    // The result control's size is left alone here; it always comes from the source through
    // SizeControls.
    ResultPicture_->Assign(picture, halvings, size);
    Result_->RefreshPicture();
}

void TImageViews::SetResultShown(bool shown)
{
    ResultShown_ = shown;
    // Hiding sets the result control to 0 x 0. SizeControls then restores the leading view's
    // position to both views.
    SizeControls();
}

void TImageViews::ShowSourceAsResult(bool on)
{
    SourceAsResult_ = on;
    // This only changes which picture the result view paints. The control size is the same either
    // way.
    Result_->SetPicture(on ? SourcePicture_.get() : ResultPicture_.get());
}

void TImageViews::SetArrangement(TArrangement arrangement)
{
    // The position is read before the layout changes, because switching to or from result-only
    // changes which view leads. Both views then get this position back.
    const QPoint position = LeadingView()->ScrollPosition();
    Arrangement_ = arrangement;
    // One repaint of both pictures in their new places, not one per step.
    setUpdatesEnabled(false);
    ApplyLayout();
    ScrollBoth(position);
    setUpdatesEnabled(true);
}

TArrangement TImageViews::Arrangement() const
{
    return Arrangement_;
}

void TImageViews::SetZoom(int zoom)
{
    // Without a source there is no size to scale, so the zoom stays and no signal is sent.
    if (zoom <= 0 || SourcePicture_->Empty())
        return;
    Zoom_ = zoom;
    SizeControls();
    emit ZoomChanged(zoom);
}

void TImageViews::SetZoomKeepCentre(int zoom)
{
    if (zoom <= 0 || SourcePicture_->Empty())
        return;
    // The centre fractions are read at the old zoom, and the lead's sizes are read again after
    // SetZoom has resized the controls. For example, control 1000, client 400 and scroll 300 give
    // (200 + 300) / 1000 = 0.5. Doubling the zoom makes the control 2000, and the new scroll is
    // 0.5 × 2000 − 200 = 800.
    const TPictureView* lead = LeadingView();
    const double fractionX =
        CentreFraction(lead->ControlSize().width(), lead->ClientSize().width(), lead->ScrollPosition().x());
    const double fractionY =
        CentreFraction(lead->ControlSize().height(), lead->ClientSize().height(), lead->ScrollPosition().y());
    SetZoom(zoom);
    const QSize control = lead->ControlSize();
    const QSize client = lead->ClientSize();
    ScrollBoth({ScrollPositionForCentre(control.width(), client.width(), fractionX),
                ScrollPositionForCentre(control.height(), client.height(), fractionY)});
}

void TImageViews::ZoomIn()
{
    // The name is qualified because the member CanZoomIn would otherwise hide the free function.
    if (lumbrisk::CanZoomIn(Zoom_))
        SetZoomKeepCentre(ZoomInStep(Zoom_));
}

void TImageViews::ZoomOut()
{
    if (lumbrisk::CanZoomOut(Zoom_))
        SetZoomKeepCentre(ZoomOutStep(Zoom_));
}

void TImageViews::ZoomToFit()
{
    // FittingZoom is 0 when no picture has a size, and SetZoomKeepCentre ignores 0.
    SetZoomKeepCentre(FittingZoom());
}

void TImageViews::CentreView()
{
    const TPictureView* lead = LeadingView();
    const QSize control = lead->ControlSize();
    const QSize client = lead->ClientSize();
    ScrollBoth({ScrollPositionForCentre(control.width(), client.width(), 0.5),
                ScrollPositionForCentre(control.height(), client.height(), 0.5)});
}

void TImageViews::ApplyInitialScale(int initImageScale)
{
    // 1 fits the picture. 0 is automatic, and it leaves the zoom alone when the picture already
    // fits (the result is 100). Any other value keeps the current zoom. Every case ends centred.
    if (initImageScale == 1) {
        ZoomToFit();
    } else if (initImageScale == 0) {
        const QSize client = LeadingView()->ClientSize();
        const QSize picture = SourcePicture_->Size();
        const int zoom = AutomaticInitialZoom(client.width(), client.height(), picture.width(), picture.height());
        if (zoom != 100)
            SetZoomKeepCentre(zoom);
    }
    CentreView();
}

int TImageViews::Zoom() const
{
    return Zoom_;
}

bool TImageViews::CanZoomIn() const
{
    return lumbrisk::CanZoomIn(Zoom_);
}

bool TImageViews::CanZoomOut() const
{
    return lumbrisk::CanZoomOut(Zoom_);
}

bool TImageViews::IsActualSize() const
{
    return Zoom_ == 100;
}

bool TImageViews::IsZoomFit() const
{
    // With no picture FittingZoom is 0. Zoom_ never equals 0, because it starts at 100 and SetZoom
    // rejects zoom <= 0.
    return FittingZoom() == Zoom_;
}

TPictureView* TImageViews::SourceView() const
{
    return Source_;
}

TPictureView* TImageViews::ResultView() const
{
    return Result_;
}

QSize TImageViews::ExtraSizeToFit() const
{
    const TPictureView* view = LeadingView();
    // This is the space the control needs beyond one view's client, and it is negative when the
    // picture is smaller than the view. For example, control 800 and client 600 give 200.
    const int extraWidth = view->ControlSize().width() - view->ClientSize().width();
    const int extraHeight = view->ControlSize().height() - view->ClientSize().height();
    switch (Arrangement_) {
    // Side by side, both views' extra widths add up; one above the other, both extra heights do.
    case TArrangement::Horizontal: return {2 * extraWidth, extraHeight};
    case TArrangement::Vertical: return {extraWidth, 2 * extraHeight};
    case TArrangement::ResultOnly: break;
    }
    return {extraWidth, extraHeight};
}

void TImageViews::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyLayout();
}

int TImageViews::FittingZoom() const
{
    const QSize source = SourcePicture_->Size();
    const QSize result = ResultPicture_->Size();
    // The client without scroll bars, which a fitting picture does not need: measured with
    // the bars, the answer would change as soon as the zoom that removes them is applied.
    const QSize client = Result_->LargestClientSize();
    // Both pictures must fit, so each dimension takes the larger picture. A source of 800x600 and
    // a result of 1000x500 fit as 1000x600.
    return FitZoom(client.width(), client.height(), std::max(source.width(), result.width()),
                   std::max(source.height(), result.height()));
}

void TImageViews::SizeControls()
{
    const QSize picture = SourcePicture_->Size();
    // For example, zoom 50 on a 1001-pixel source gives 500.5, which rounds half to even to 500.
    const QSize control(ControlLength(Zoom_, picture.width()), ControlLength(Zoom_, picture.height()));
    // A view whose range shrinks clamps only its own position (an emptied result control must
    // not send the source back to the start); then both take the leading view's place.
    const QPoint position = LeadingView()->ScrollPosition();
    // Any Scrolled signal that the resizing raises is not mirrored to the other view.
    Following_ = true;
    Source_->SetControlSize(control);
    Result_->SetControlSize(ResultShown_ ? control : QSize(0, 0));
    Following_ = false;
    // Both views get the pre-resize position back, and each view clamps it to its own range.
    ScrollBoth(position);
}

TPictureView* TImageViews::LeadingView() const
{
    return Arrangement_ == TArrangement::ResultOnly ? Result_ : Source_;
}

void TImageViews::ApplyLayout()
{
    const TImageLayout layout = LayOutImageViews(Arrangement_, width(), height(), 0);
    Source_->setVisible(layout.SourceShown);
    Spacer_->setVisible(layout.SourceShown);
    // While the source view and spacer are hidden, they keep their previous geometry.
    if (layout.SourceShown) {
        Source_->setGeometry(ToQRect(layout.Source));
        Spacer_->setGeometry(ToQRect(layout.Spacer));
    }
    Result_->setGeometry(ToQRect(layout.Result));
}

void TImageViews::ScrollBoth(QPoint position)
{
    // Both views are moved explicitly, so the Scrolled signals these calls raise must not be
    // copied across.
    Following_ = true;
    Source_->SetScrollPosition(position);
    Result_->SetScrollPosition(position);
    Following_ = false;
}

void TImageViews::FollowScroll(TPictureView* other, QPoint position)
{
    // Setting the other view's position can make it emit Scrolled; the flag keeps that from
    // bouncing back here.
    if (Following_)
        return;
    Following_ = true;
    other->SetScrollPosition(position);
    Following_ = false;
}

}  // namespace lumbrisk
