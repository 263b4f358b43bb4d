// What a text watermark far larger than its picture costs: 100,000 characters at 400 points on
// a 240 × 180 picture, laid out (measured and drawn into the picture's mask) as each encoding
// run does, against the word "Sample" at the same size on the same picture. Only the glyphs
// that reach the picture are drawn, so the ratio long_vs_short stays in the tens where drawing
// every glyph would make it tens of thousands. The font configuration is read once before
// timing starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "imaging/overlay.h"

namespace lumbrisk {
namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 180;

double LayOut(const std::string& text)
{
    TOverlay overlay(kWidth, kHeight);
    overlay.Record.OverlayText = text;
    overlay.Record.OverlayFontName = "DejaVu Sans";
    overlay.Record.OverlayFontSize = 400;
    const auto start = std::chrono::steady_clock::now();
    PrepareOverlay(overlay, kWidth, kHeight);
    benchmark::DoNotOptimize(overlay.Width);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void LongTextVersusShort(benchmark::State& state)
{
    std::string longText;
    while (longText.size() < 100000)
        longText += "Quorvane Lumbrisk watermark ";
    longText.resize(100000);
    LayOut("Sample");  // the font configuration, once per process
    double longSeconds = 0, shortSeconds = 0;
    for (auto _ : state) {
        longSeconds += LayOut(longText);
        shortSeconds += LayOut("Sample");
    }
    state.counters["long_ms"] = 1000 * longSeconds / static_cast<double>(state.iterations());
    state.counters["long_vs_short"] = longSeconds / shortSeconds;
}
BENCHMARK(LongTextVersusShort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
