#include "imaging/resample_area_average.h"

#include <algorithm>

#include "common/rounding.h"
#include "imaging/row_bands.h"

namespace lumbrisk {

namespace {

// Tolerances that keep rounding noise from adding a nearly empty source index or from hiding
// an exact boundary.
constexpr double kWholeIndex = 1.00005;
constexpr double kNoRest = 0.00005;

// The source index of a destination index's point sample: the one under the destination
// pixel's centre, just left of it.
int32_t PointSampleIndex(int32_t index, double ratio, int32_t sourceSize)
{
    const auto sample = static_cast<int32_t>(
        RoundHalfEven(static_cast<long double>(index) * ratio + static_cast<long double>(ratio) * 0.49L));
    return ClampValue(sample, 0, sourceSize - 1);
}

// RoundHalfEven for a channel sum, which lies in [0, 2^51): adding 2^52 leaves no fraction bits
// in a double's mantissa, so the addition itself rounds to the nearest integer, halves to even,
// exactly as nearbyintl does on the same value, without its x87 state save (nothing is
// compiled with fast-math, so the two operations stay as written).
int32_t RoundedSum(double sum)
{
    constexpr double kShift = 0x1p52;
    return static_cast<int32_t>((sum + kShift) - kShift);
}

}  // namespace

TCoverage AreaCoverage(int32_t sourceSize, int32_t destinationSize)
{
    TCoverage coverage;
    const auto count = static_cast<size_t>(destinationSize);
    coverage.First.resize(count);
    coverage.Count.resize(count);
    coverage.Boundary.assign(count, 0);
    coverage.SourceStart.resize(count);
    const double ratio = static_cast<double>(sourceSize) / destinationSize;
    const double share = static_cast<double>(destinationSize) / sourceSize;
    double rest = 0.0;  // how far the last source index is covered so far
    int32_t sourceStart = 0;
    for (size_t index = 0; index < count; ++index) {
        const auto first = static_cast<int32_t>(coverage.Weights.size());
        coverage.First[index] = first;
        coverage.SourceStart[index] = sourceStart;
        if (share == 1.0) {
            coverage.Weights.push_back(1.0f);
            coverage.Boundary[index] = 1;
        } else {
            if (index == 0)
                coverage.Weights.push_back(static_cast<float>(share));
            if (rest > 0.0)
                coverage.Weights.push_back(static_cast<float>((1.0 - rest) * share));
            rest += ratio;
            while (rest >= kWholeIndex) {
                coverage.Weights.push_back(static_cast<float>(share));
                rest -= 1.0;
            }
            if (rest <= kNoRest)
                rest = 0.0;
            if (rest != 0.0)
                coverage.Weights.back() = static_cast<float>(rest * share);
            else
                coverage.Boundary[index] = 1;
        }
        coverage.Count[index] = static_cast<int32_t>(coverage.Weights.size()) - first;
        sourceStart += coverage.Boundary[index] != 0 ? coverage.Count[index] : coverage.Count[index] - 1;
    }
    return coverage;
}

void ResampleAreaAverage(const TBitmapView& source, const TBitmapView& destination, int32_t fidelityLevel,
                         const TResampleProgress& progress)
{
    using namespace std::chrono_literals;
    TThrottledProgress ticker(progress, 100ms, 1.0f);
    const TCoverage columns = AreaCoverage(source.Width, destination.Width);
    const TCoverage rows = AreaCoverage(source.Height, destination.Height);
    const bool blend = fidelityLevel != 256;

    // Byte offsets of every column weight's source pixel and addresses of every row weight's
    // source row, in the layout of the weights: a list can end with one nearly empty index past
    // the last, which reads the last.
    std::vector<int32_t> columnOffsets(columns.Weights.size());
    for (size_t column = 0; column < columns.Count.size(); ++column)
        for (int32_t m = 0; m < columns.Count[column]; ++m)
            columnOffsets[static_cast<size_t>(columns.First[column] + m)] =
                3 * std::min(columns.SourceStart[column] + m, source.Width - 1);
    std::vector<int32_t> pointOffsets;
    if (blend) {
        const double columnRatio = static_cast<double>(source.Width) / destination.Width;
        pointOffsets.resize(static_cast<size_t>(destination.Width));
        for (int32_t x = 0; x < destination.Width; ++x)
            pointOffsets[static_cast<size_t>(x)] = 3 * PointSampleIndex(x, columnRatio, source.Width);
    }
    std::vector<const uint8_t*> rowPointers(rows.Weights.size());
    for (size_t row = 0; row < rows.Count.size(); ++row)
        for (int32_t k = 0; k < rows.Count[row]; ++k)
            rowPointers[static_cast<size_t>(rows.First[row] + k)] =
                source.Row(std::min(rows.SourceStart[row] + k, source.Height - 1));
    const double rowRatio = static_cast<double>(source.Height) / destination.Height;

    const auto averageRow = [&](int32_t y) {
        const auto row = static_cast<size_t>(y);
        const float* rowWeights = rows.Weights.data() + rows.First[row];
        const int32_t rowCount = rows.Count[row];
        const uint8_t* const* sourceRows = rowPointers.data() + rows.First[row];
        const uint8_t* pointRow = blend ? source.Row(PointSampleIndex(y, rowRatio, source.Height)) : nullptr;
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < destination.Width; ++x, out += 3) {
            const auto column = static_cast<size_t>(x);
            const float* columnWeights = columns.Weights.data() + columns.First[column];
            const int32_t* offsets = columnOffsets.data() + columns.First[column];
            const int32_t columnCount = columns.Count[column];
            double sums[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 0; k < rowCount; ++k) {
                const uint8_t* sourceRow = sourceRows[k];
                const double rowWeight = rowWeights[k];
                for (int32_t m = 0; m < columnCount; ++m) {
                    const uint8_t* pixel = sourceRow + offsets[m];
                    const double weight = rowWeight * static_cast<double>(columnWeights[m]);
                    sums[0] += weight * pixel[0];
                    sums[1] += weight * pixel[1];
                    sums[2] += weight * pixel[2];
                }
            }
            for (int channel = 0; channel < 3; ++channel) {
                const int32_t average = std::min(RoundedSum(sums[channel]), 255);
                int32_t value = average;
                if (blend) {
                    const int32_t sample = pointRow[pointOffsets[column] + channel];
                    value = ClampValue(sample - ((fidelityLevel * (sample - average) + 128) >> 8), 0, 255);
                }
                out[channel] = static_cast<uint8_t>(value);
            }
        }
    };

    // Rows are independent: bands of them go to helper threads while this thread works too and
    // reports the fraction of rows done.
    ticker.Step(0.0f);
    RunInRowBands(
        destination.Height, RowBandHelpers(), [&](int32_t y, int) { averageRow(y); },
        [&](int32_t rowsDone) { ticker.Step(static_cast<float>(rowsDone) / static_cast<float>(destination.Height)); });
    ticker.Step(1.0f);
}

}  // namespace lumbrisk
