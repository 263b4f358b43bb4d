// One picture view of the image window: a scroll area whose content is the picture control,
// the picture stretched to a size given by its owner (the zoom). Only the visible part of the
// picture is scaled and painted; scroll bars are 12 pixels thick and track live.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QSize>

#include "editor/display_picture.h"

class QProxyStyle;

namespace lumbrisk {

class TPictureView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TPictureView(QWidget* parent = nullptr);
    ~TPictureView() override;

    // What the control shows, stretched to the control size; nullptr paints the background
    // only. Not owned. Repaints.
    void SetPicture(const TDisplayPicture* picture);
    // Repaints after the picture's pixels changed.
    void RefreshPicture();
    const TDisplayPicture* Picture() const { return Picture_; }

    // Size of the picture control in view pixels; 0 x 0 shows nothing.
    void SetControlSize(QSize size);
    QSize ControlSize() const { return ControlSize_; }
    // The visible client area (the viewport), without border and the scroll bars that the
    // control size needs.
    QSize ClientSize() const;
    // The client area when no scroll bar is needed.
    QSize LargestClientSize() const { return maximumViewportSize(); }

    // Offset of the control's top-left pixel that shows at the client's top-left corner.
    QPoint ScrollPosition() const;
    // Clamped to the scroll range.
    void SetScrollPosition(QPoint position);

signals:
    // After every change of the scroll position, whatever caused it.
    void Scrolled(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollRanges();

    const TDisplayPicture* Picture_ = nullptr;
    QSize ControlSize_;
    QProxyStyle* BarStyle_;
    // The memory of the latest frame, reused by the next.
    TDisplayPicture::TFrameScratch FrameScratch_;
};

}  // namespace lumbrisk
