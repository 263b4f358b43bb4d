// Our lossless quarter turn against the library's own (TurboJPEG's tjTransform) on the same
// 3-megapixel 4:2:0 stream; compare the two times as a ratio.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "codec/jpeg_encoder.h"
#include "codec/jpeg_row_source.h"
#include "engine/lossless_transform.h"
#include "engine/quant_tables.h"

namespace lumbrisk {
namespace {

// Encodes the stream once per process, as a function-local static, so neither benchmark times the
// encoding and both transform the same bytes.
const std::vector<uint8_t>& SourceStream()
{
    static const std::vector<uint8_t> stream = [] {
        TBitmap picture(2048, 1536);
        uint32_t seed = 7;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < picture.Width() * 3; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // A diagonal gradient plus noise from the top four bits of the generator (0..15):
                // at pixel 10 (x = 30), row 6, (10 + 6) / 16 = 1, so the byte is 1 to 16.
                picture.ScanLine(y)[x] = static_cast<uint8_t>((x / 3 + y) / 16 + (seed >> 28));
            }
        TBitmapRowSource rows(ViewOf(picture));
        TJPEGEncoder encoder;
        TForwardSettings settings;
        settings.Width = picture.Width();
        settings.Height = picture.Height();
        encoder.Prepare(settings, rows);
        TEncodeOptions options;
        options.Tables[0] = kStandardLumaTable;
        options.Tables[1] = kStandardChromaTable;
        options.Stream.OptimizeCoding = false;
        TVectorSink sink;
        encoder.Encode(options, sink);
        return sink.Bytes();
    }();
    return stream;
}

void OurRotate90(benchmark::State& state)
{
    const std::vector<uint8_t>& source = SourceStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(TransformJPEGStream(source, TLosslessTransform::Rotate90, false));
}

void LibraryRotate90(benchmark::State& state)
{
    const std::vector<uint8_t>& source = SourceStream();
    for (auto _ : state) {
        // A fresh handle per call: a reused one corrupts its output in this library version.
        tjhandle handle = tjInitTransform();
        tjtransform transform{};
        transform.op = TJXOP_ROT90;
        unsigned char* output = nullptr;
        unsigned long size = 0;
        // One transform with a null output pointer, so the library allocates the result, which
        // tjFree releases below; on failure the error is recorded and the handle is still
        // destroyed.
        if (tjTransform(handle, source.data(), source.size(), 1, &output, &size, &transform, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::DoNotOptimize(output);
        tjFree(output);
        tjDestroy(handle);
    }
}

// These two have no fixed iteration count, so the library repeats each until its timing settles
// and the times are warm averages.
BENCHMARK(OurRotate90)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryRotate90)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
