#include "imaging/resample_two_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/rounding.h"
#include "imaging/row_bands.h"

namespace lumbrisk {

namespace {

int32_t ReflectedIndex(int32_t index, int32_t size)
{
    if (index < 0)
        index = -index;
    else if (index >= size)
        index = 2 * size - 1 - index;
    return ClampValue(index, 0, size - 1);
}

// Four single-precision lanes; without fast-math each lane rounds every multiply and add
// exactly as a scalar float does.
using TFloat4 = float __attribute__((vector_size(16)));

uint8_t ClampedChannel(float sum)
{
    if (sum > 255.0f)
        return 255;
    if (sum < 0.0f)
        return 0;
    return static_cast<uint8_t>(RoundHalfEvenFloat(sum));
}

}  // namespace

std::vector<std::vector<TContributor>> ResampleContributors(int32_t sourceSize, int32_t destinationSize,
                                                            const TResampleFilter& filter,
                                                            const std::function<void()>& step)
{
    float scale = sourceSize > 1 ? static_cast<float>(destinationSize - 1) / static_cast<float>(sourceSize - 1)
                                 : static_cast<float>(destinationSize);
    float centerOffset = 0.0f;
    if (scale == 0.0f) {
        // One destination pixel from a larger source: no end-to-end mapping exists.
        scale = 1.0f / static_cast<float>(sourceSize);
        centerOffset = static_cast<float>(sourceSize - 1) / 2.0f;
    }
    const float width = scale >= 1.0f ? filter.Support : filter.Support / scale;
    const float filterScale = 1.0f / scale;
    std::vector<std::vector<TContributor>> lists(static_cast<size_t>(destinationSize));
    for (int32_t index = 0; index < destinationSize; ++index) {
        std::vector<TContributor>& list = lists[static_cast<size_t>(index)];
        list.reserve(static_cast<size_t>(2.0f * width + 1.0f));
        const float center = static_cast<float>(index) / scale + centerOffset;
        const auto first = static_cast<int32_t>(std::floor(center - width));
        const auto last = static_cast<int32_t>(std::ceil(center + width));
        for (int32_t source = first; source <= last; ++source) {
            const float distance = center - static_cast<float>(source);
            const float weight =
                scale >= 1.0f ? filter.Kernel(distance) : filter.Kernel(distance / filterScale) / filterScale;
            if (weight != 0.0f)
                list.push_back({ReflectedIndex(source, sourceSize), weight});
        }
        if (step)
            step();
    }
    return lists;
}

void ResampleFiltered(const TBitmapView& source, const TBitmapView& destination, const TResampleFilter& filter,
                      const TResampleProgress& progress)
{
    using namespace std::chrono_literals;
    TThrottledProgress ticker(progress, 120ms, 0.99f);
    const float totalSteps = 2.0f * static_cast<float>(destination.Width) + static_cast<float>(source.Height) +
                             static_cast<float>(destination.Height);
    int64_t steps = 0;
    const auto step = [&] { ticker.Step(static_cast<float>(++steps) / totalSteps); };
    const int helpers = RowBandHelpers();

    const auto columns = ResampleContributors(source.Width, destination.Width, filter, step);
    TBitmap work(destination.Width, source.Height, TPixelFormat::pf24bit, TRowOrder::TopDown);
    // Each source row is widened to floats once (one spare float at the end), so a contributor
    // costs one multiply and one add of a (blue, green, red, spare) vector: every lane performs
    // the scalar operations in the same order, so the sums are bit for bit the scalar ones.
    const size_t floatsPerRow = 3 * static_cast<size_t>(source.Width) + 1;
    std::vector<std::vector<float>> floatRowOfWorker(static_cast<size_t>(helpers) + 1,
                                                     std::vector<float>(floatsPerRow, 0.0f));
    const auto filterRow = [&](int32_t y, int worker) {
        const uint8_t* sourceRow = source.Row(y);
        float* floats = floatRowOfWorker[static_cast<size_t>(worker)].data();
        for (size_t index = 0; index + 1 < floatsPerRow; ++index)
            floats[index] = static_cast<float>(sourceRow[index]);
        uint8_t* workRow = work.ScanLine(y);
        for (const auto& list : columns) {
            TFloat4 sums = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const TContributor& contributor : list) {
                TFloat4 pixel;
                std::memcpy(&pixel, floats + 3 * contributor.Source, sizeof pixel);
                sums += pixel * contributor.Weight;
            }
            workRow[0] = ClampedChannel(sums[0]);
            workRow[1] = ClampedChannel(sums[1]);
            workRow[2] = ClampedChannel(sums[2]);
            workRow += 3;
        }
    };
    // Every row of each pass is independent of the others, so bands of rows go to helper
    // threads while this thread works too and reports the rows done.
    RunInRowBands(source.Height, helpers, filterRow,
                  [&](int32_t rowsDone) { ticker.Step(static_cast<float>(steps + rowsDone) / totalSteps); });
    steps += source.Height;

    const auto rows = ResampleContributors(source.Height, destination.Height, filter, step);
    // Row by row with one running sum per channel: each pixel adds its contributors in the
    // same order as a column-by-column walk would, so the sums are the same.
    const size_t rowChannels = 3 * static_cast<size_t>(destination.Width);
    std::vector<std::vector<float>> sumsOfWorker(static_cast<size_t>(helpers) + 1, std::vector<float>(rowChannels));
    const int64_t stepsBefore = steps;
    RunInRowBands(
        destination.Height, helpers,
        [&](int32_t y, int worker) {
            std::vector<float>& sums = sumsOfWorker[static_cast<size_t>(worker)];
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (const TContributor& contributor : rows[static_cast<size_t>(y)]) {
                const uint8_t* workRow = work.ScanLine(contributor.Source);
                for (size_t channel = 0; channel < rowChannels; ++channel)
                    sums[channel] += static_cast<float>(workRow[channel]) * contributor.Weight;
            }
            uint8_t* destinationRow = destination.Row(y);
            for (size_t channel = 0; channel < rowChannels; ++channel)
                destinationRow[channel] = ClampedChannel(sums[channel]);
        },
        [&](int32_t rowsDone) {
            steps = stepsBefore + static_cast<int64_t>(destination.Width) * rowsDone / destination.Height;
            ticker.Step(static_cast<float>(steps) / totalSteps);
        });
    ticker.Step(1.0f);
}

}  // namespace lumbrisk
