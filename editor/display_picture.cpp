#include "editor/display_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QPainter>

#include "imaging/bitmap.h"

namespace lumbrisk {

namespace {

// Enough for the smallest zoom of a picture at the size limit; the copies stop earlier when
// they reach one pixel.
constexpr int kMaximumHalvings = 12;

// Painted picture pixels beyond the visible area on each side, so that smoothing near the
// edges of the area reads real neighbours rather than the clamped edge.
constexpr int kSmoothingMargin = 2;

// A 2 x 2 box average (halves rounded up) of a 24-bit picture whose rows `row(y)` returns in
// picture order; an odd last column or row is averaged with itself.
template <typename RowSource>
QImage HalvePicture(int width, int height, const RowSource& row)
{
    const int halfWidth = (width + 1) / 2;
    const int halfHeight = (height + 1) / 2;
    QImage half(halfWidth, halfHeight, QImage::Format_BGR888);
    for (int y = 0; y < halfHeight; ++y) {
        const uint8_t* upper = row(2 * y);
        const uint8_t* lower = row(std::min(2 * y + 1, height - 1));
        uint8_t* out = half.scanLine(y);
        for (int x = 0; x < halfWidth; ++x) {
            const int left = 6 * x;
            const int right = 2 * x + 1 < width ? left + 3 : left;
            for (int channel = 0; channel < 3; ++channel) {
                const int sum = upper[left + channel] + upper[right + channel] +
                                lower[left + channel] + lower[right + channel];
                out[3 * x + channel] = static_cast<uint8_t>((sum + 2) >> 2);
            }
        }
    }
    return half;
}

}  // namespace

void TDisplayPicture::Assign(const TBitmap* bitmap)
{
    Bitmap_ = bitmap;
    Halved_.clear();
    Full_ = QImage();
    if (bitmap == nullptr || bitmap->Empty() || bitmap->PixelFormat() != TPixelFormat::pf24bit)
        return;
    BottomUp_ = bitmap->RowOrder() == TRowOrder::BottomUp;
    Full_ = QImage(bitmap->Memory(), bitmap->Width(), bitmap->Height(), bitmap->BytesPerLine(),
                   QImage::Format_BGR888);
}

const QImage& TDisplayPicture::Level(int level) const
{
    while (static_cast<int>(Halved_.size()) < level) {
        if (Halved_.empty()) {
            const TBitmap& bitmap = *Bitmap_;
            Halved_.push_back(HalvePicture(bitmap.Width(), bitmap.Height(),
                                           [&bitmap](int y) { return bitmap.ScanLine(y); }));
        } else {
            const QImage& previous = Halved_.back();
            Halved_.push_back(HalvePicture(previous.width(), previous.height(),
                                           [&previous](int y) { return previous.constScanLine(y); }));
        }
    }
    return level == 0 ? Full_ : Halved_[static_cast<size_t>(level - 1)];
}

void TDisplayPicture::Draw(QPainter& painter, QSize controlSize, const QRect& area) const
{
    const QRect visible = area & QRect(QPoint(0, 0), controlSize);
    if (Empty() || visible.isEmpty())
        return;
    const double scale = std::min(static_cast<double>(controlSize.width()) / Full_.width(),
                                  static_cast<double>(controlSize.height()) / Full_.height());
    const bool reducing = scale < 1.0;
    // The smallest copy that still has at least as many pixels as the control: each halving
    // doubles the scale, so the smoothing never reduces by more than half.
    int level = 0;
    while (reducing && level < kMaximumHalvings && scale * (2 << level) <= 1.0 &&
           Level(level).width() > 1 && Level(level).height() > 1)
        ++level;
    const QImage& image = Level(level);

    const double scaleX = static_cast<double>(controlSize.width()) / image.width();
    const double scaleY = static_cast<double>(controlSize.height()) / image.height();
    const int margin = reducing ? kSmoothingMargin : 0;
    const int left = std::max(0, static_cast<int>(std::floor(visible.left() / scaleX)) - margin);
    const int top = std::max(0, static_cast<int>(std::floor(visible.top() / scaleY)) - margin);
    const int right = std::min(image.width(),
                               static_cast<int>(std::ceil((visible.right() + 1) / scaleX)) + margin);
    const int bottom = std::min(image.height(),
                                static_cast<int>(std::ceil((visible.bottom() + 1) / scaleY)) + margin);
    if (right <= left || bottom <= top)
        return;

    painter.save();
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, reducing);
    painter.scale(scaleX, scaleY);
    QRect part(left, top, right - left, bottom - top);
    if (level == 0 && BottomUp_) {
        // Storage row r holds picture row height - 1 - r: draw the stored rows upside down.
        painter.translate(0, image.height());
        painter.scale(1, -1);
        part.moveTop(image.height() - bottom);
    }
    painter.drawImage(QRectF(part), image, QRectF(part));
    painter.restore();
}

}  // namespace lumbrisk
