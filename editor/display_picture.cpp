#include "editor/display_picture.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/vector_clones.h"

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

// Pixels resampled before the painter copies them: a band of 128 KiB is still in the cache
// when the painter reads it, and a narrow strip (a scroll step) is still one band.
constexpr int kBandPixels = 32 * 1024;

// Where one axis of the shown area reads the level: control pixels `start` .. `start + count
// - 1` on an axis where the level has `levelSize` pixels stretched to `controlSize`, sampled
// at the pixel centres. Crisp taps take the level pixel under the centre; smooth ones blend
// the two level pixels around it. Fills, per control pixel, the first of the two level pixels
// and the weight of the second, which is the next pixel when the weight is above zero.
void AxisTaps(int start, int count, int levelSize, int controlSize, bool smooth, std::vector<int32_t>& firsts,
              std::vector<int32_t>& weights)
{
    firsts.resize(static_cast<size_t>(count));
    weights.resize(static_cast<size_t>(count));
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
        firsts[static_cast<size_t>(i)] = first;
        weights[static_cast<size_t>(i)] = weight;
    }
}

constexpr uint32_t kOpaque = 0xff000000u;

uint32_t Rgb32(int blue, int green, int red)
{
    return kOpaque | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue);
}

// A level row shown at its own size.
void CopyRow(const uint8_t* source, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x, source += 3)
        out[x] = Rgb32(source[0], source[1], source[2]);
}

// A level row enlarged or reduced crisply: each pixel is the one at its byte offset.
void PickRow(const uint8_t* source, const int32_t* offsets, int width, uint32_t* out)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* pixel = source + offsets[x];
        out[x] = Rgb32(pixel[0], pixel[1], pixel[2]);
    }
}

// Smooth rows are bilinear in two halves, both with 8 fraction bits per axis: a vertical pass
// blends the two level rows byte by byte over the bytes the area reads, then each pixel blends
// two columns of that, and the 16 fraction bits are rounded half up. The blended entries are
// kept with their top bit flipped (the value minus 32768, as a signed number) for the
// horizontal pass's signed multiply-add; the sums are exact either way.
constexpr uint16_t kSignFlip = 0x8000;

// The vertical half, in one straight pass (255 x 256 still fits 16 bits).
LUMBRISK_CLONES void BlendRows(const uint8_t* upper, const uint8_t* lower, int lowerWeight, size_t count,
                               uint16_t* blended)
{
    const int upperWeight = kWeightOne - lowerWeight;
    for (size_t i = 0; i < count; ++i)
        blended[i] = static_cast<uint16_t>((upper[i] * upperWeight + lower[i] * lowerWeight) ^ kSignFlip);
}

// Both weights of a column, as the horizontal pass reads them: first column's low, second's high.
uint32_t WeightPair(int secondWeight)
{
    return static_cast<uint32_t>(kWeightOne - secondWeight) | static_cast<uint32_t>(secondWeight) << 16;
}

// The horizontal half: each pixel blends the columns at its offset in `blended` and 3 entries
// on (a zero weight makes the second's value irrelevant at the right edge; the row has 4 spare
// entries there, as the vector loads read one entry more).
LUMBRISK_CLONES void BlendColumns(const uint16_t* blended, const int32_t* offsets, const uint32_t* weightPairs,
                                  int width, uint32_t* out)
{
    int x = 0;
#if defined(__SSE2__)
    // One multiply-add weighs the two columns of all three channels of a pixel. The flipped
    // entries make each sum 32768 x 256 too small, which the bias puts back with the rounding.
    const __m128i bias = _mm_set1_epi32(kSignFlip * kWeightOne + (1 << 15));
    const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(kOpaque));
    const auto sums = [&](int pixel) {
        const uint16_t* left = blended + offsets[pixel];
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(left));
        const __m128i second = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(left + 3));
        const __m128i weights = _mm_set1_epi32(static_cast<int32_t>(weightPairs[pixel]));
        const __m128i products = _mm_madd_epi16(_mm_unpacklo_epi16(first, second), weights);
        return _mm_srai_epi32(_mm_add_epi32(products, bias), 16);
    };
    // The fourth lane of each pixel is junk that the opaque alpha overwrites.
    for (; x + 4 <= width; x += 4) {
        const __m128i low = _mm_packs_epi32(sums(x), sums(x + 1));
        const __m128i high = _mm_packs_epi32(sums(x + 2), sums(x + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    for (; x < width; ++x) {
        const uint16_t* left = blended + offsets[x];
        const int weight = static_cast<int>(weightPairs[x] >> 16);
        int channels[3];
        for (int channel = 0; channel < 3; ++channel) {
            const int first = left[channel] ^ kSignFlip;
            const int second = left[channel + 3] ^ kSignFlip;
            channels[channel] = (first * kWeightOne + (second - first) * weight + (1 << 15)) >> 16;
        }
        out[x] = Rgb32(channels[0], channels[1], channels[2]);
    }
}

}  // namespace

void TDisplayPicture::Assign(const TBitmap* bitmap, int halvings, QSize size)
{
    Halved_.clear();
    const bool usable = bitmap != nullptr && !bitmap->Empty() && bitmap->PixelFormat() == TPixelFormat::pf24bit;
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
        Halved_.push_back(HalveLevel(previous.Width, previous.Height, [&previous](int y) { return previous.Row(y); }));
    }
    const TBitmap& bitmap = level == Base_ ? *Bitmap_ : Halved_[static_cast<size_t>(level - Base_ - 1)];
    return {bitmap.Width(), bitmap.Height(), bitmap.ScanLine(0), bitmap.RowStep()};
}

void TDisplayPicture::Draw(QPainter& painter, QSize controlSize, const QRect& area, TFrameScratch& scratch) const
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
    const bool smooth =
        (reducing || levelIndex > 0) && (level.Width != controlSize.width() || level.Height != controlSize.height());

    const int width = visible.width();
    const int height = visible.height();
    std::vector<int32_t>& columns = scratch.ColumnOffsets;
    const std::vector<int32_t>& rows = scratch.RowFirst;
    const std::vector<int32_t>& rowWeights = scratch.RowWeights;
    AxisTaps(visible.left(), width, level.Width, controlSize.width(), smooth, columns, scratch.ColumnWeights);
    AxisTaps(visible.top(), height, level.Height, controlSize.height(), smooth, scratch.RowFirst, scratch.RowWeights);
    // Crisp rows are read in place, at byte offsets. Smooth rows are blended from the first
    // column's first pixel to the last column's second, and read at offsets into that.
    const int firstByte = smooth ? 3 * columns.front() : 0;
    const int lastByte = 3 * (columns.back() + (scratch.ColumnWeights.back() > 0 ? 1 : 0)) + 3;
    const size_t blendedBytes = static_cast<size_t>(lastByte - firstByte);
    for (int32_t& column : columns)
        column = 3 * column - firstByte;
    if (smooth) {
        scratch.Blended.resize(blendedBytes + 4);
        scratch.ColumnWeightPairs.resize(static_cast<size_t>(width));
        std::transform(scratch.ColumnWeights.begin(), scratch.ColumnWeights.end(), scratch.ColumnWeightPairs.begin(),
                       WeightPair);
    }
    const bool unitColumns = level.Width == controlSize.width();

    const int bandRows = std::max(1, kBandPixels / width);
    scratch.Band.Reserve(static_cast<size_t>(std::max(kBandPixels, width)));
    for (int top = 0; top < height; top += bandRows) {
        const int rowCount = std::min(bandRows, height - top);
        for (int y = 0; y < rowCount; ++y) {
            uint32_t* out = scratch.Band.Data() + static_cast<ptrdiff_t>(y) * width;
            const size_t row = static_cast<size_t>(top + y);
            if (smooth) {
                const int lowerWeight = rowWeights[row];
                BlendRows(level.Row(rows[row]) + firstByte,
                          level.Row(rows[row] + (lowerWeight > 0 ? 1 : 0)) + firstByte, lowerWeight, blendedBytes,
                          scratch.Blended.data());
                BlendColumns(scratch.Blended.data(), columns.data(), scratch.ColumnWeightPairs.data(), width, out);
            } else if (y > 0 && rows[row] == rows[row - 1]) {
                // An enlarged row repeats the one above it.
                std::copy_n(out - width, width, out);
            } else if (unitColumns) {
                CopyRow(level.Row(rows[row]) + columns.front(), width, out);
            } else {
                PickRow(level.Row(rows[row]), columns.data(), width, out);
            }
        }
        const QImage band(reinterpret_cast<const uchar*>(scratch.Band.Data()), width, rowCount,
                          static_cast<qsizetype>(width) * 4, QImage::Format_RGB32);
        painter.drawImage(QPoint(visible.left(), visible.top() + top), band);
    }
}

}  // namespace lumbrisk
