// What the encoding run's way of feeding rows costs, as ratios measured side by side on a
// 12-megapixel photo (each iteration runs every variant once, in a rotating order, and the
// first, cold iteration counts like the others):
//
//   plain_vs_codec    a document's run with neither prefilter nor watermark against the codec's
//                     own encode of the same bitmap with the same tables and stream options
//                     (the two streams are checked to be the same bytes first);
//   text_vs_plain     the same run with the default text watermark ("Sample", 96 points, bold),
//                     laid out anew for every run as each batch file does, against the plain run;
//   picture_vs_plain  a 600 × 400 picture watermark with a transparent colour, likewise.
//
// first_layout_ms is what the process's first text layout costs on its own, before any run:
// mostly the font configuration being read, once per process; the runs after it lay the text
// out afresh each time but find the configuration loaded.
//
// The same ratios of the process's CPU time (all threads) end in _cpu: on a machine shared with
// other work they move less than the wall-clock ones.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <functional>

#include "engine/jpeg_image.h"
#include "engine/quant_tables.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The codec alone, set up as a document's plain run sets it up.
struct TCodecRun {
    TForwardSettings Settings;
    TEncodeOptions Options;
    TJPEGEncoder Encoder;

    explicit TCodecRun(const TJPEGImage& document, const TBitmap& picture)
    {
        TJPEGProfile profile;
        document.GetProfile(profile);
        TQuantSetupInput tables;
        tables.LumQuality = profile.LumQuality;
        tables.ChromQuality = profile.ChromQuality;
        tables.Bands = profile.QualityEqualizerBand;
        tables.FullControl = profile.EqualizerFullControl;
        Options.Tables = SetupQuantTables(tables).EncoderTables();
        Options.Stream.OptimizeCoding = document.Settings().OptimizeCoding();
        Options.Stream.DensityUnit = document.Settings().DensityUnit();
        Options.Stream.XDensity = document.Settings().XDensity();
        Options.Stream.YDensity = document.Settings().YDensity();
        Settings.Width = picture.Width();
        Settings.Height = picture.Height();
        for (int component = 0; component < 3; ++component)
            Settings.Sampling[component] = {document.Settings().Sampling()[component].Horizontal,
                                            document.Settings().Sampling()[component].Vertical};
    }

    std::vector<uint8_t> Encode(TBitmap& picture)
    {
        TBitmapRowSource rows(ViewOf(picture));
        TVectorSink sink;
        Encoder.Encode(Settings, rows, Options, sink);
        return std::move(sink.Bytes());
    }
};

void BM_RowFeeding(benchmark::State& state)
{
    TBitmap picture = codec_test::MakePhoto(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                                            TRowOrder::TopDown);
    TJPEGImage plain, text, logo;
    for (TJPEGImage* document : {&plain, &text, &logo})
        document->SetPictureToCompress(&picture);
    TOverlay& textOverlay = text.AddOverlay();
    textOverlay.Record.OverlayFontName = "DejaVu Sans";
    TOverlay& logoOverlay = logo.AddOverlay();
    logoOverlay.Record.OverlayType = kOverlayPicture;
    logoOverlay.Record.OverlayHPos = logoOverlay.Record.OverlayVPos = 100;
    logoOverlay.Record.OverlayUseTranspColor = true;
    logoOverlay.Picture = std::make_shared<const TBitmap>(codec_test::MakePhoto(600, 400, TRowOrder::TopDown, 5));
    TCodecRun codec(plain, picture);
    {
        TOverlay first(picture.Width(), picture.Height());
        first.Record.OverlayFontName = "DejaVu Sans";
        const auto start = std::chrono::steady_clock::now();
        PrepareOverlay(first, picture.Width(), picture.Height());
        state.counters["first_layout_ms"] = 1000 * Seconds(start);
    }

    // One untimed run of each first: every document's encoder, like a batch's, is warm after
    // its first picture, and the steady state is what the ratios are about.
    for (TJPEGImage* document : {&plain, &text, &logo})
        document->Compress();
    if (!plain.HasData() || codec.Encode(picture) != plain.Data()->Bytes) {
        state.SkipWithError("the codec's own run is not the document's plain run");
        return;
    }

    std::array<double, 4> seconds{}, cpu{};
    const std::array<std::function<void()>, 4> variants = {
        [&] { benchmark::DoNotOptimize(codec.Encode(picture)); },
        [&] { plain.Compress(); },
        [&] {
            textOverlay.State |= kOverlayContentChanged;
            text.Compress();
        },
        [&] {
            logoOverlay.State |= kOverlayContentChanged;
            logo.Compress();
        },
    };
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < variants.size(); ++i) {
            const size_t variant = (turn + i) % variants.size();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessSeconds();
            variants[variant]();
            seconds[variant] += Seconds(start);
            cpu[variant] += ProcessSeconds() - cpuStart;
        }
        ++turn;
    }
    if (!text.HasData() || !logo.HasData()) {
        state.SkipWithError("a watermarked run failed");
        return;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["codec_ms"] = 1000 * seconds[0] / runs;
    state.counters["plain_ms"] = 1000 * seconds[1] / runs;
    state.counters["plain_vs_codec"] = seconds[1] / seconds[0];
    state.counters["text_vs_plain"] = seconds[2] / seconds[1];
    state.counters["picture_vs_plain"] = seconds[3] / seconds[1];
    state.counters["plain_vs_codec_cpu"] = cpu[1] / cpu[0];
    state.counters["text_vs_plain_cpu"] = cpu[2] / cpu[1];
    state.counters["picture_vs_plain_cpu"] = cpu[3] / cpu[1];
}

BENCHMARK(BM_RowFeeding)->Args({4000, 3000})->Args({64, 48})->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
