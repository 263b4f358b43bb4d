// Speed of the five prefilter kinds at radius 5 and strength 50, filtering a whole picture in
// bands of three rows as the encoding run does. The counter gives megapixels per second; each
// size runs once per repetition, so the first, cold run is what is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench/graded_noise_picture.h"
#include "bitmap/bitmap.h"
#include "imaging/prefilter_band.h"
#include "imaging/prefilter_kinds.h"

namespace lumbrisk {
namespace {

void PrefilterPicture(benchmark::State& state)
{
    const auto kind = static_cast<int32_t>(state.range(0));
    const auto width = static_cast<int32_t>(state.range(1));
    const auto height = static_cast<int32_t>(state.range(2));
    TBitmap picture = MakeGradedNoisePicture(width, height);
    TBitmap band(width, 3, TPixelFormat::pf24bit, TRowOrder::TopDown);
    TPrefilterPadding padding;
    TPrefilterBandRequest request;
    request.Source = ViewOf(picture);
    request.Radius = 5;
    request.Strength = 50;
    request.FilterCode = PrefilterKindEntry(kind)->FilterCode;
    state.SetLabel(PrefilterKindEntry(kind)->Name);
    for (auto _ : state) {
        for (int32_t top = 0; top < height; top += 3) {
            request.Top = top;
            request.Rows = std::min(3, height - top);
            PrefilterBand(request, ViewOf(band), padding);
        }
        benchmark::DoNotOptimize(band.Memory());
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(PrefilterPicture)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {4000}, {3000}})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {64}, {48}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
