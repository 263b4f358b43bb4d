#include "imaging/resample_area_average.h"

#include <algorithm>

#include "common/rounding.h"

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
    const double columnRatio = static_cast<double>(source.Width) / destination.Width;
    const double rowRatio = static_cast<double>(source.Height) / destination.Height;
    const bool blend = fidelityLevel != 256;
    for (int32_t y = 0; y < destination.Height; ++y) {
        const auto row = static_cast<size_t>(y);
        const float* rowWeights = rows.Weights.data() + rows.First[row];
        const uint8_t* pointRow = source.Row(PointSampleIndex(y, rowRatio, source.Height));
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < destination.Width; ++x) {
            const auto column = static_cast<size_t>(x);
            const float* columnWeights = columns.Weights.data() + columns.First[column];
            double sums[3] = {0.0, 0.0, 0.0};
            for (int32_t k = 0; k < rows.Count[row]; ++k) {
                // A list can end with one nearly empty index past the last: it reads the last.
                const uint8_t* sourceRow = source.Row(std::min(rows.SourceStart[row] + k, source.Height - 1));
                const double rowWeight = rowWeights[k];
                for (int32_t m = 0; m < columns.Count[column]; ++m) {
                    const uint8_t* pixel =
                        sourceRow + 3 * std::min(columns.SourceStart[column] + m, source.Width - 1);
                    const double weight = rowWeight * static_cast<double>(columnWeights[m]);
                    sums[0] += weight * pixel[0];
                    sums[1] += weight * pixel[1];
                    sums[2] += weight * pixel[2];
                }
            }
            const uint8_t* point = pointRow + 3 * PointSampleIndex(x, columnRatio, source.Width);
            for (int channel = 0; channel < 3; ++channel) {
                const auto average = static_cast<int32_t>(ClampValue<int64_t>(RoundHalfEven(sums[channel]), 0, 255));
                int32_t value = average;
                if (blend) {
                    const int32_t sample = point[channel];
                    value = ClampValue(sample - ((fidelityLevel * (sample - average) + 128) >> 8), 0, 255);
                }
                out[channel] = static_cast<uint8_t>(value);
            }
            out += 3;
        }
        if (y % 32 == 0)
            ticker.Step(static_cast<float>(y) / static_cast<float>(destination.Height));
    }
    ticker.Step(1.0f);
}

}  // namespace lumbrisk
