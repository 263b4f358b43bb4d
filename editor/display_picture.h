// A borrowed 24-bit bitmap made ready for the screen: any part of it can be painted stretched
// to any control size, straight from the bitmap's rows in either row order (no copy of the
// picture at its size or at the zoom). Each frame resamples only the pixels it shows into a
// small RGB32 buffer, which the painter copies unscaled: the painter's own scaling of 24-bit
// pixels costs several times more. Enlargements show crisp pixels (nearest neighbour);
// reductions are bilinear from the halved copy that is at most twice the size shown (each copy
// a 2 x 2 box average of the one before, built once on first need, together a third of the
// picture's memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

#include "imaging/bitmap.h"

class QPainter;

namespace lumbrisk {

class TDisplayPicture {
public:
    // Borrows `bitmap` (24-bit, either row order; other formats and nullptr show nothing) and
    // drops the halved copies, so it also serves after the bitmap's pixels changed. A bitmap
    // that holds the picture already reduced `halvings` times (each halving rounding up, as the
    // JPEG decoder's scaled output does) stands for a picture of `size`: it serves every zoom
    // at or below its own scale as the full picture would, and above it is blended up.
    void Assign(const TBitmap* bitmap, int halvings = 0, QSize size = QSize());
    const TBitmap* Bitmap() const { return Bitmap_; }
    bool Empty() const { return Bitmap_ == nullptr; }
    // The size of the picture it stands for.
    QSize Size() const { return Size_; }
    // How many times the bitmap is reduced from that picture.
    int Halvings() const { return Base_; }

    // Paints the part of the picture, stretched to a control of `controlSize` whose top-left
    // corner is at the painter's origin, that falls inside `area` (control coordinates).
    // `frame` is the caller's scratch buffer, kept between calls to save allocations.
    void Draw(QPainter& painter, QSize controlSize, const QRect& area, QImage& frame) const;

private:
    // One picture level: the bitmap itself or a halved copy of it; rows in picture order.
    struct TLevel {
        int Width = 0;
        int Height = 0;
        const uint8_t* Top = nullptr;
        ptrdiff_t RowStep = 0;
        const uint8_t* Row(int y) const { return Top + y * RowStep; }
    };
    TLevel Level(int level) const;

    const TBitmap* Bitmap_ = nullptr;
    int Base_ = 0;  // the level the bitmap is
    QSize Size_;
    // The levels Base_ + 1, Base_ + 2 ... built so far.
    mutable std::vector<TBitmap> Halved_;
};

}  // namespace lumbrisk
