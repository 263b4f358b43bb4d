// A borrowed 24-bit bitmap made ready for the screen: any part of it can be painted stretched
// to any control size, straight from the bitmap's rows in either row order (no copy of the
// picture at its size or at the zoom). Each frame resamples only the pixels it shows, a band
// of rows at a time, into a small RGB32 buffer that the painter copies unscaled: the painter's
// own scaling of 24-bit pixels costs several times more, and a band is still in the
// processor's cache when it is copied. Enlargements show crisp pixels (nearest neighbour);
// reductions are bilinear from the halved copy that is at most twice the size shown (each copy
// a 2 x 2 box average of the one before, built once on first need, together a third of the
// picture's memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QRect>
#include <QSize>

#include "common/uninitialized_array.h"
#include "bitmap/bitmap.h"

class QPainter;

namespace lumbrisk {

class TDisplayPicture {
public:
    // The memory a frame works in, kept by the caller between frames so that painting
    // allocates nothing once it has seen its widest area: fresh memory costs a page fault per
    // page on first touch, which would make the first frames after a zoom or a resize slow.
    class TFrameScratch {
    private:
        friend class TDisplayPicture;
        // A band of resampled RGB32 rows, as many as fit.
        TUninitializedArray<uint32_t> Band;
        // Per column: where its first pixel is read, the second pixel's weight, and both
        // weights as the smooth rows read them.
        std::vector<int32_t> ColumnOffsets;
        std::vector<int32_t> ColumnWeights;
        std::vector<uint32_t> ColumnWeightPairs;
        // Per row: the first level row and the weight of the one below it.
        std::vector<int32_t> RowFirst;
        std::vector<int32_t> RowWeights;
        std::vector<uint16_t> Blended;
    };

    // Borrows `bitmap` (24-bit, either row order; other formats and nullptr show nothing) and
    // drops the halved copies, so it also serves after the bitmap's pixels changed. A bitmap
    // that holds the picture already reduced `halvings` times (each halving rounding up, as the
    // JPEG decoder's scaled output does) stands for a picture of `size`: it serves every zoom
    // at or below its own scale as the full picture would, and above it is blended up.
    void Assign(const TBitmap* bitmap, int halvings = 0, QSize size = QSize());
    bool Empty() const { return Bitmap_ == nullptr; }
    // The size of the picture it stands for.
    QSize Size() const { return Size_; }

    // Paints the part of the picture, stretched to a control of `controlSize` whose top-left
    // corner is at the painter's origin, that falls inside `area` (control coordinates).
    void Draw(QPainter& painter, QSize controlSize, const QRect& area, TFrameScratch& scratch) const;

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
