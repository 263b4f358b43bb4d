// Speed of the picture corrections on a 12-megapixel picture, applied through the kind table in
// place on the working bitmap as the program does.
// One thread; the counter gives megapixels per second. Each case runs once per repetition, so
// the first, cold run is what is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/graded_noise_picture.h"
#include "bitmap/bitmap.h"
#include "imaging/modification_kinds.h"
#include "imaging/modifier_entry.h"

namespace lumbrisk {
namespace {

void Correction(benchmark::State& state)
{
    TModifierEntry entry;
    entry.ModifyType = static_cast<uint8_t>(state.range(0));
    entry.Value1 = static_cast<int32_t>(state.range(1));
    entry.Value2 = -entry.Value1 / 2;
    entry.Value3 = entry.Value1 / 3;
    const auto width = static_cast<int32_t>(state.range(2));
    const auto height = static_cast<int32_t>(state.range(3));
    const TModificationKind* kind = ModificationKindOf(entry.ModifyType);
    state.SetLabel(std::string(kind->Name));
    TBitmap working = MakeGradedNoisePicture(width, height);
    for (auto _ : state) {
        kind->Apply(entry, ViewOf(working), working);
        benchmark::DoNotOptimize(working.Memory());
    }
    state.counters["MP/s"] =
        benchmark::Counter(static_cast<double>(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Correction)
    ->ArgsProduct({{mtBrightness, mtColorLevels, mtSaturation, mtTemperature}, {60}, {4000}, {3000}})
    ->ArgsProduct({{mtSharpness, mtContrast}, {-70, 90}, {4000}, {3000}})
    ->ArgsProduct(
        {{mtBrightness, mtColorLevels, mtSaturation, mtTemperature, mtSharpness, mtContrast}, {60}, {64}, {48}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
