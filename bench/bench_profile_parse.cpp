// What reading a profile costs when it is as large as a profile file may be: 8,191 selection
// units and 200,000 lines no field asks for, about 3 MB. Each iteration parses the text over a
// default profile (every field, overlay, modifier and unit looked up by name) and, separately,
// only builds the name index of the same text. The ratio parse_vs_index says how much the
// lookups add to splitting the lines: near 1 when each lookup costs the same however many
// lines there are, in the thousands when each lookup walks the lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/jpeg_image.h"
#include "engine/profile_file.h"

namespace lumbrisk {
namespace {

std::string LargestProfileText()
{
    std::string text = "[ Compression Profile ]\r\nVersion=7\r\nSelectiveCompression=1\r\nNumSelUnits=8191\r\n";
    for (int unit = 1; unit <= 8191; ++unit) {
        const std::string n = std::to_string(unit);
        text += "SelUnitKind" + n + "=1\r\nSelUnitBegX" + n + "=1\r\nSelUnitBegY" + n + "=2\r\nSelUnitEndX" + n +
                "=30\r\nSelUnitEndY" + n + "=40\r\n";
    }
    for (int line = 0; line < 200000; ++line)
        text += "Filler" + std::to_string(line) + "=0\r\n";
    return text;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ParseVersusIndex(benchmark::State& state)
{
    const std::string text = LargestProfileText();
    TJPEGProfile current;
    TJPEGImage().GetProfile(current);
    double parse = 0, index = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const TJPEGProfile profile = ParseProfileText(text, current, "largest");
        parse += Seconds(start);
        benchmark::DoNotOptimize(profile.SelectionData[1]);
        start = std::chrono::steady_clock::now();
        const TProfileKeys keys(text);
        index += Seconds(start);
        benchmark::DoNotOptimize(keys.Find("NumSelUnits"));
    }
    state.counters["text_mb"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["parse_ms"] = 1000 * parse / static_cast<double>(state.iterations());
    state.counters["parse_vs_index"] = parse / index;
}
BENCHMARK(ParseVersusIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
