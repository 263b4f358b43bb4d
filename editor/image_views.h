// The image window's two picture views: the source view, a 10-pixel spacer in the button-face
// colour and the result view, laid out side by side, one above the other, or the result alone.
// Both views always show the same zoom and scroll position: scrolling either one (wheel, keys,
// scroll bars) moves the other.
//
// Pictures are 24-bit bitmaps in either row order, borrowed, never copied: each view paints
// only its visible part at the zoom, straight from the bitmap's memory (zoom < 100 reads from a
// small pyramid of halved copies built once per picture).
#pragma once

#include <memory>

#include <QPoint>
#include <QSize>
#include <QWidget>

#include "editor/image_layout.h"

namespace lumbrisk {

class TBitmap;
class TDisplayPicture;
class TPictureView;

class TImageViews : public QWidget {
    Q_OBJECT

public:
    explicit TImageViews(QWidget* parent = nullptr);
    ~TImageViews() override;

    // Not owned; the bitmap stays alive and unchanged until it is replaced or cleared (nullptr).
    // 24-bit, either row order. Call again after the bitmap's pixels changed (same pointer) to
    // repaint. A new source size resizes the controls at the current zoom.
    void SetSourcePicture(const TBitmap* picture);
    // A result bitmap may hold the picture reduced `halvings` times from `size` (a JPEG decoded
    // at a scale): zooms up to its scale show it as the full picture would.
    void SetResultPicture(const TBitmap* picture, int halvings = 0, QSize size = QSize());
    // The result control gets the source's size while shown (a result exists, or the window is
    // in the Correction mode), else 0 x 0.
    void SetResultShown(bool shown);
    // Quick Compare: while on, the result view displays the source picture.
    void ShowSourceAsResult(bool on);

    // 0 side by side, 1 one above the other, 2 result only; other values are ignored.
    void SetArrangement(TArrangement arrangement);
    TArrangement Arrangement() const;

    // Zoom in percent of the source size. Nothing happens for zoom <= 0 or without a source.
    void SetZoom(int zoom);
    // The same, keeping the picture point at the centre of the source view centred in both.
    void SetZoomKeepCentre(int zoom);
    // The command steps (100, 200, 300 up; 50, 33, 25 ... 10 down), keeping the centre.
    void ZoomIn();
    void ZoomOut();
    // The zoom that shows the larger of the two pictures whole in the result view (rounded,
    // so it may overshoot by half a percent).
    void ZoomToFit();
    void CentreView();
    // After a load: 0 automatic (shrink a picture larger than the view until one side fits,
    // plus one percent), 1 fit, 2 actual size; then the views are centred.
    void ApplyInitialScale(int initImageScale);

    int Zoom() const;
    bool CanZoomIn() const;
    bool CanZoomOut() const;
    bool IsActualSize() const;
    bool IsZoomFit() const;

    TPictureView* SourceView() const;
    TPictureView* ResultView() const;

    // Extra width and height the window needs to show the pictures whole (Fit window to image).
    QSize ExtraSizeToFit() const;

signals:
    // After every change of the zoom (caption, zoom slider).
    void ZoomChanged(int zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The view whose centre and client size the zoom rules read: the source view, or the
    // result view while it is alone.
    TPictureView* LeadingView() const;
    // The zoom that shows the larger of the two pictures whole in the result view's client.
    int FittingZoom() const;
    // Both controls at the source's size times the zoom; the result's is 0 x 0 while hidden.
    void SizeControls();
    void ApplyLayout();
    void ScrollBoth(QPoint position);
    void FollowScroll(TPictureView* other, QPoint position);

    TPictureView* Source_;
    QWidget* Spacer_;
    TPictureView* Result_;
    std::unique_ptr<TDisplayPicture> SourcePicture_;
    std::unique_ptr<TDisplayPicture> ResultPicture_;
    TArrangement Arrangement_ = TArrangement::Horizontal;
    int Zoom_ = 100;
    bool ResultShown_ = false;
    bool SourceAsResult_ = false;
    // Set while one view's scroll position is being copied to the other.
    bool Following_ = false;
};

}  // namespace lumbrisk
