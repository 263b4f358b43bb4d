// Speed of the five prefilter kinds at radius 5 and strength 50, filtering a whole picture in
// bands of three rows as the encoding run does. The counter gives megapixels per second; each
// size runs once per repetition, so the first, cold run is what is measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "imaging/bitmap.h"
#include "imaging/prefilter_band.h"
#include "imaging/prefilter_kinds.h"

namespace lumbrisk {
namespace {

// Gradients with noise of a few levels, so the rank kinds see varied windows.
TBitmap MakePicture(int32_t width, int32_t height)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, TRowOrder::BottomUp);
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < width * 3; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<uint8_t>(std::clamp<int32_t>((x / 3 * 200) / width + (y * 50) / height +
                                                                  static_cast<int32_t>(state >> 28),
                                                              0, 255));
        }
    }
    return picture;
}

void PrefilterPicture(benchmark::State& state)
{
    const auto kind = static_cast<int32_t>(state.range(0));
    const auto width = static_cast<int32_t>(state.range(1));
    const auto height = static_cast<int32_t>(state.range(2));
    TBitmap picture = MakePicture(width, height);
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
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(width) * height * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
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
