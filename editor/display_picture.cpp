#include "editor/display_picture.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace lumbrisk {

namespace {

// Enough for the smallest fitting zoom of a picture at the size limit; the copies stop
// earlier when they reach one pixel.
constexpr int kMaximumHalvings = 12;

// Fixed-point bilinear weights: 8 fraction bits per axis.
constexpr int kWeightOne = 256;

// A 2 x 2 box average (halves rounded up) of a 24-bit level; an odd last column or row is
// averaged with itself. The rows are summed first in one straight pass that the compiler
// vectorises, then neighbouring pixels are paired.
template <typename RowSource>
TBitmap HalveLevel(int width, int height, const RowSource& row)
{
    const int halfWidth = (width + 1) / 2;
    const int halfHeight = (height + 1) / 2;
    TBitmap half(halfWidth, halfHeight, TPixelFormat::pf24bit, TRowOrder::TopDown);
    const int rowBytes = 3 * width;
    // One spare pixel so that an odd width pairs its last pixel with a copy of itself.
    std::vector<uint16_t> sums(static_cast<size_t>(3 * (width + 1)));
    for (int y = 0; y < halfHeight; ++y) {
        const uint8_t* upper = row(2 * y);
        const uint8_t* lower = row(std::min(2 * y + 1, height - 1));
        for (int i = 0; i < rowBytes; ++i)
            sums[static_cast<size_t>(i)] = static_cast<uint16_t>(upper[i] + lower[i]);
        for (int channel = 0; channel < 3; ++channel)
            sums[static_cast<size_t>(rowBytes + channel)] = sums[static_cast<size_t>(rowBytes - 3 + channel)];
        uint8_t* out = half.ScanLine(y);
        for (int x = 0; x < halfWidth; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                const size_t left = static_cast<size_t>(6 * x + channel);
                out[3 * x + channel] = static_cast<uint8_t>((sums[left] + sums[left + 3] + 2) >> 2);
            }
        }
    }
    return half;
}

// Where one axis of the shown area reads the level: for each control pixel the first of two
// level pixels (as a byte offset or row number), the second, and the second's weight.
struct TAxisTaps {
    std::vector<int> First;
    std::vector<int> Second;
    std::vector<int> Weight;
};

// Control pixels `start` .. `start + count - 1` on an axis where the level has `levelSize`
// pixels stretched to `controlSize`, sampled at the pixel centres. Crisp taps take the level
// pixel under the centre; smooth ones blend the two level pixels around it. Offsets are
// multiplied by `unit`.
TAxisTaps AxisTaps(int start, int count, int levelSize, int controlSize, bool smooth, int unit)
{
    TAxisTaps taps;
    taps.First.resize(static_cast<size_t>(count));
    taps.Second.resize(static_cast<size_t>(count));
    taps.Weight.resize(static_cast<size_t>(count));
    const double levelPerControl = static_cast<double>(levelSize) / controlSize;
    for (int i = 0; i < count; ++i) {
        const double centre = (start + i + 0.5) * levelPerControl;
        int first = 0;
        int weight = 0;
        if (smooth) {
            const double position = centre - 0.5;
            first = static_cast<int>(std::floor(position));
            weight = static_cast<int>(std::lround((position - first) * kWeightOne));
            if (weight == kWeightOne) {
                ++first;
                weight = 0;
            }
        } else {
            first = static_cast<int>(std::floor(centre));
        }
        if (first < 0) {
            first = 0;
            weight = 0;
        }
        if (first >= levelSize - 1) {
            first = levelSize - 1;
            weight = 0;
        }
        const int second = weight > 0 ? first + 1 : first;
        taps.First[static_cast<size_t>(i)] = first * unit;
        taps.Second[static_cast<size_t>(i)] = second * unit;
        taps.Weight[static_cast<size_t>(i)] = weight;
    }
    return taps;
}

uint32_t Rgb32(int blue, int green, int red)
{
    return 0xff000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
           static_cast<uint32_t>(blue);
}

}  // namespace

void TDisplayPicture::Assign(const TBitmap* bitmap, int halvings, QSize size)
{
    Halved_.clear();
    const bool usable = bitmap != nullptr && !bitmap->Empty() &&
                        bitmap->PixelFormat() == TPixelFormat::pf24bit;
    Bitmap_ = usable ? bitmap : nullptr;
    Base_ = usable ? std::clamp(halvings, 0, kMaximumHalvings) : 0;
    if (!usable)
        Size_ = QSize();
    else if (Base_ == 0 || size.isEmpty())
        Size_ = QSize(bitmap->Width() << Base_, bitmap->Height() << Base_);
    else
        Size_ = size;
}

TDisplayPicture::TLevel TDisplayPicture::Level(int level) const
{
    // Levels finer than the bitmap do not exist: the caller asks for Base_ or coarser.
    while (Base_ + static_cast<int>(Halved_.size()) < level) {
        const TLevel previous = Level(Base_ + static_cast<int>(Halved_.size()));
        Halved_.push_back(HalveLevel(previous.Width, previous.Height,
                                     [&previous](int y) { return previous.Row(y); }));
    }
    const TBitmap& bitmap = level == Base_ ? *Bitmap_ : Halved_[static_cast<size_t>(level - Base_ - 1)];
    return {bitmap.Width(), bitmap.Height(), bitmap.ScanLine(0), bitmap.RowStep()};
}

void TDisplayPicture::Draw(QPainter& painter, QSize controlSize, const QRect& area,
                           QImage& frame) const
{
    const QRect visible = area & QRect(QPoint(0, 0), controlSize);
    if (Empty() || visible.isEmpty())
        return;
    const double scale = std::min(static_cast<double>(controlSize.width()) / Size_.width(),
                                  static_cast<double>(controlSize.height()) / Size_.height());
    const bool reducing = scale < 1.0;
    // The smallest copy still at least as large as the control: each halving doubles the
    // scale, so the bilinear taps never skip a level pixel.
    int levelIndex = Base_;
    while (reducing && levelIndex < kMaximumHalvings && scale * (2 << levelIndex) <= 1.0 &&
           Level(levelIndex).Width > 1 && Level(levelIndex).Height > 1)
        ++levelIndex;
    const TLevel level = Level(levelIndex);
    // A copy exactly the control's size (50 %, 25 % ...) needs no blending. A picture held
    // coarser than the control is blended up rather than shown in blocks.
    const bool smooth = (reducing || levelIndex > 0) &&
                        (level.Width != controlSize.width() || level.Height != controlSize.height());

    const int width = visible.width();
    const int height = visible.height();
    if (frame.width() < width || frame.height() < height)
        frame = QImage(std::max(width, frame.width()), std::max(height, frame.height()),
                       QImage::Format_RGB32);
    const TAxisTaps columns =
        AxisTaps(visible.left(), width, level.Width, controlSize.width(), smooth, 3);
    const TAxisTaps rows = AxisTaps(visible.top(), height, level.Height, controlSize.height(), smooth, 1);

    if (!smooth) {
        const bool unitColumns = level.Width == controlSize.width();
        for (int y = 0; y < height; ++y) {
            auto* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
            const int sourceRow = rows.First[static_cast<size_t>(y)];
            if (y > 0 && sourceRow == rows.First[static_cast<size_t>(y - 1)]) {
                // An enlarged row repeats the one above it.
                std::copy_n(reinterpret_cast<const uint32_t*>(frame.constScanLine(y - 1)), width, out);
                continue;
            }
            const uint8_t* source = level.Row(sourceRow);
            if (unitColumns) {
                const uint8_t* pixel = source + columns.First.front();
                for (int x = 0; x < width; ++x, pixel += 3)
                    out[x] = Rgb32(pixel[0], pixel[1], pixel[2]);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const uint8_t* pixel = source + columns.First[static_cast<size_t>(x)];
                out[x] = Rgb32(pixel[0], pixel[1], pixel[2]);
            }
        }
    } else {
        // Rows are blended first over the columns the area reads, in one straight pass; then
        // each pixel blends its two columns as first + (second - first) x weight, where the
        // second column always lies 3 bytes on (a zero weight makes its value irrelevant at
        // the right edge, and the buffer has 3 spare entries there).
        const int firstByte = columns.First.front();
        const int lastByte = columns.Second.back() + 3;
        std::vector<uint16_t> blended(static_cast<size_t>(lastByte - firstByte + 3));
        std::vector<int32_t> offsets(static_cast<size_t>(width));
        for (size_t x = 0; x < offsets.size(); ++x)
            offsets[x] = columns.First[x] - firstByte;
        const size_t blendedBytes = static_cast<size_t>(lastByte - firstByte);
        for (int y = 0; y < height; ++y) {
            const uint8_t* upper = level.Row(rows.First[static_cast<size_t>(y)]) + firstByte;
            const uint8_t* lower = level.Row(rows.Second[static_cast<size_t>(y)]) + firstByte;
            const int lowerWeight = rows.Weight[static_cast<size_t>(y)];
            const int upperWeight = kWeightOne - lowerWeight;
            for (size_t i = 0; i < blendedBytes; ++i)
                blended[i] = static_cast<uint16_t>(upper[i] * upperWeight + lower[i] * lowerWeight);
            auto* out = reinterpret_cast<uint32_t*>(frame.scanLine(y));
            const uint16_t* base = blended.data();
            for (int x = 0; x < width; ++x) {
                const uint16_t* left = base + offsets[static_cast<size_t>(x)];
                const int weight = columns.Weight[static_cast<size_t>(x)];
                const int blue = left[0] * kWeightOne + (left[3] - left[0]) * weight;
                const int green = left[1] * kWeightOne + (left[4] - left[1]) * weight;
                const int red = left[2] * kWeightOne + (left[5] - left[2]) * weight;
                out[x] = Rgb32((blue + (1 << 15)) >> 16, (green + (1 << 15)) >> 16, (red + (1 << 15)) >> 16);
            }
        }
    }
    painter.drawImage(visible.topLeft(), frame, QRect(0, 0, width, height));
}

}  // namespace lumbrisk
