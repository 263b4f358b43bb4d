// Where the time of a target-size search goes, on a camera-sized generated photo (each
// benchmark runs once per repetition, so the cold first run is what is measured):
//
//   one_off      the forward pass that every attempt shares: colour conversion, downsampling
//                and the DCT of the whole picture, kept unquantized;
//   requantize   one attempt's quantization of the kept DCT output with new tables;
//   entropy      one attempt's entropy coding (optimized Huffman tables) of quantized blocks;
//   attempt      one whole attempt as the search runs it (quantization in bands on the
//                machine's cores, overlapped with the library's entropy coding);
//   search       the document's search for a size of a tenth of the raw picture, with the
//                default 10 attempts and 5 %: counters give the attempts made and how far
//                the result lands from the target, in percent of the target size.
#include <benchmark/benchmark.h>

#include <cmath>

#include "codec/jpeg_coefficients.h"
#include "codec/jpeg_encoder.h"
#include "codec/jpeg_quantizer.h"
#include "engine/jpeg_image.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

constexpr int kQuality = 80;

struct TPrepared {
    TBitmap Picture;
    TForwardSettings Settings;
    TEncodeOptions Options;
    TJPEGEncoder Encoder;

    TPrepared(int32_t width, int32_t height)
        : Picture(codec_test::MakePhoto(width, height)), Settings(codec_test::SettingsFor(Picture, {2, 2}, {1, 1})),
          Options(codec_test::OptionsWith(codec_test::ScaledTable(false, kQuality),
                                          codec_test::ScaledTable(true, kQuality)))
    {
    }
    void Prepare()
    {
        TBitmapRowSource rows(ViewOf(Picture));
        Encoder.Prepare(Settings, rows);
    }
};

int32_t Width(const benchmark::State& state)
{
    return static_cast<int32_t>(state.range(0));
}
int32_t Height(const benchmark::State& state)
{
    return static_cast<int32_t>(state.range(1));
}

void OneOff(benchmark::State& state)
{
    TPrepared run(Width(state), Height(state));
    for (auto _ : state)
        run.Prepare();
}

void Requantize(benchmark::State& state)
{
    TPrepared run(Width(state), Height(state));
    run.Prepare();
    const TDCTCoefficients& dct = run.Encoder.Coefficients();
    const TDivisorTable luma = MakeDivisors(*run.Options.Tables[0], false);
    const TDivisorTable chroma = MakeDivisors(*run.Options.Tables[1], false);
    std::vector<int16_t> output(dct.Layout().ValueCount);
    for (auto _ : state) {
        size_t offset = 0;
        for (int component = 0; component < dct.ComponentCount(); ++component) {
            const TComponentGeometry& geometry = dct.Geometry(component);
            const int32_t blocks = geometry.WidthInBlocks * geometry.HeightInBlocks;
            QuantizeBlocks(dct.Block(component, 0, 0), blocks, component == 0 ? luma : chroma, output.data() + offset);
            offset += static_cast<size_t>(blocks) * 64;
        }
        benchmark::DoNotOptimize(output.data());
    }
}

void Entropy(benchmark::State& state)
{
    TPrepared run(Width(state), Height(state));
    run.Prepare();
    TVectorSink first;
    run.Encoder.Encode(run.Options, first);
    const TCoefficientImage blocks = ReadCoefficients(first.Bytes());
    for (auto _ : state) {
        TVectorSink sink;
        WriteCoefficients(blocks, run.Options.Stream, sink);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
}

void Attempt(benchmark::State& state)
{
    TPrepared run(Width(state), Height(state));
    run.Prepare();
    for (auto _ : state) {
        TVectorSink sink;
        run.Encoder.Encode(run.Options, sink);
        benchmark::DoNotOptimize(sink.Bytes().data());
    }
}

void Search(benchmark::State& state)
{
    TBitmap picture = codec_test::MakePhoto(Width(state), Height(state));
    const int64_t raw = int64_t{Width(state)} * Height(state) * 3;
    const auto kilobytes = static_cast<int32_t>(std::max<int64_t>(raw / 10 / 1024, 1));
    int32_t attempts = 0;
    double offTarget = 0;
    for (auto _ : state) {
        TJPEGImage document;
        document.SetPictureToCompress(&picture);
        document.ChangeSettings()->SetTargetHeld(true);
        document.SetTargetSize(kilobytes);
        document.Compress();
        attempts = document.AttemptNumber();
        const double aim = raw / static_cast<double>(document.Settings().Profile().ComprRatio);
        offTarget = (static_cast<double>(document.Data()->Bytes.size()) - aim) / aim * 100;
    }
    state.counters["attempts"] = attempts;
    state.counters["off_target_%"] = offTarget;
}

BENCHMARK(OneOff)->Args({4416, 2944})->Args({64, 48})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Requantize)->Args({4416, 2944})->Args({64, 48})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Entropy)->Args({4416, 2944})->Args({64, 48})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Attempt)->Args({4416, 2944})->Args({64, 48})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->Args({4416, 2944})->Args({64, 48})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
