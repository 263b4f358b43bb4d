// A borrowed 24-bit bitmap made ready for the screen: its memory is wrapped as a QImage without
// a copy, and any part of it can be painted stretched to any control size. Reductions below
// 100 % read from halved copies (each a 2 x 2 box average of the one before, built once, on
// first need, together at most a third of the picture's memory), so a frame never resamples
// more than twice the pixels it shows.
#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace lumbrisk {

class TBitmap;

class TDisplayPicture {
public:
    // Borrows `bitmap` (24-bit, either row order; other formats and nullptr show nothing) and
    // drops the halved copies, so it also serves after the bitmap's pixels changed.
    void Assign(const TBitmap* bitmap);
    const TBitmap* Bitmap() const { return Bitmap_; }
    bool Empty() const { return Full_.isNull(); }
    QSize Size() const { return Full_.size(); }

    // Paints the part of the picture, stretched to a control of `controlSize` whose top-left
    // corner is at the painter's origin, that falls inside `area` (control coordinates).
    // Reductions are smoothed; enlargements show crisp pixels.
    void Draw(QPainter& painter, QSize controlSize, const QRect& area) const;

    // How many halved copies exist (built on demand by Draw).
    int HalvedCount() const { return static_cast<int>(Halved_.size()); }

private:
    const QImage& Level(int level) const;

    const TBitmap* Bitmap_ = nullptr;
    // The bitmap's memory in storage order: for a bottom-up bitmap its first row is the
    // picture's bottom row, and Draw flips it.
    QImage Full_;
    bool BottomUp_ = false;
    mutable std::vector<QImage> Halved_;
};

}  // namespace lumbrisk
