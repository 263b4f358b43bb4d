// Encoding and decoding speed of our codec against libjpeg-turbo alone, on the same picture
// with the same tables, timed alternately inside one benchmark so both see the same machine
// state. The counters give the ratio (ours / library; lower is better).
//
//   Encode:    our forward path + quantizer (in bands on the machine's cores) + the library's
//              entropy coder in one pass, vs jpeg_write_scanlines (4:2:0, optimized Huffman,
//              quality-75 standard tables).
//   Requantize: only the second stage (new tables on kept coefficients), as the target search runs it.
//   Decode:    DecodeJPEG into a top-down 24-bit bitmap vs the library's own scanline loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "codec/jpeg_decoder.h"
#include "codec/jpeg_encoder.h"
#include "codec/jpeg_library.h"
#include "codec/jpeg_memory_io_detail.h"

namespace lumbrisk {
namespace {

// A photo-like picture: smooth shading, edges and noise (separable, so it is quick to make).
TBitmap MakePicture(int32_t width, int32_t height)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, TRowOrder::TopDown);
    // The picture is separable: `across` holds three channel offsets per column and `down` three
    // base values per row, and each pixel sums one of each.
    std::vector<int> across(static_cast<size_t>(width) * 3), down(static_cast<size_t>(height) * 3);
    for (int32_t x = 0; x < width; ++x) {
        const double fx = static_cast<double>(x) / width;
        across[3 * x] = static_cast<int>(60 * std::sin(9 * fx + 1));
        across[3 * x + 1] = static_cast<int>(45 * std::cos(3 * fx));
        across[3 * x + 2] = static_cast<int>(50 * std::sin(6 * fx));
    }
    for (int32_t y = 0; y < height; ++y) {
        const double fy = static_cast<double>(y) / height;
        down[3 * y] = static_cast<int>(110 + 40 * std::cos(5 * fy));
        down[3 * y + 1] = static_cast<int>(120 + 45 * std::cos(4 * fy));
        down[3 * y + 2] = static_cast<int>(128 + 50 * std::sin(2 * fy));
    }
    // A fixed-seed linear congruential step, so every run and both codecs get the same picture.
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // Bits 24 to 26 of the state give 0 to 7, so the noise is -4 to 3; green gets it added
            // and red and blue subtracted.
            const int noise = static_cast<int>((state >> 24) & 7) - 4;
            // The picture is cut into blocks 97 wide and 61 tall, and every fourth diagonal of
            // blocks is an edge. At x=0, y=0 the sum is 0, so red drops by 30 and green and blue
            // rise by 30; at x=100 the sum is 1, so there is no edge.
            const int edge = ((x / 97) + (y / 61)) % 4 == 0 ? 30 : 0;
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = static_cast<uint8_t>(std::clamp(
                    down[3 * y + c] + across[3 * x + c] + (c == 1 ? noise : -noise) + (c == 0 ? -edge : edge), 0, 255));
        }
    }
    return picture;
}

TQuantTable StandardTable(bool chroma, int quality)
{
    static constexpr uint8_t Luma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                         14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                         18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                         49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // At quality 75 the scale is 50, so a base of 16 becomes (16*50+50)/100 = 8; at quality 40 it
    // is 125, giving 20. The clamp keeps every entry between 1 and 255.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    TQuantTable table{};
    for (int k = 0; k < 64; ++k) {
        // For chroma, entries with k/8 and k%8 both below 4 rise from 17 by 10 per step of their
        // sum (k=27 gives 77), and all other entries are 99.
        const int base = chroma ? ((k / 8 < 4 && k % 8 < 4) ? 17 + 10 * (k / 8 + k % 8) : 99) : Luma[k];
        table[k] = static_cast<uint8_t>(std::clamp((base * scale + 50) / 100, 1, 255));
    }
    return table;
}

TEncodeOptions Options(int quality)
{
    TEncodeOptions options;
    options.Tables[0] = StandardTable(false, quality);
    options.Tables[1] = StandardTable(true, quality);
    // This matches optimize_coding in LibraryEncode, so the size ratio compares equal settings.
    options.Stream.OptimizeCoding = true;
    return options;
}

TForwardSettings Settings(const TBitmap& picture)
{
    TForwardSettings settings;
    settings.Width = picture.Width();
    settings.Height = picture.Height();
    return settings;
}

// A sink that keeps its memory between runs.
class TReusedSink : public TByteSink {
public:
    // Bytes only grows and never shrinks, so once Used is reset to zero a run writes into memory
    // kept from earlier runs and no allocation is timed.
    size_t Write(const uint8_t* data, size_t size) override
    {
        if (Bytes.size() < Used + size)
            Bytes.resize(Used + size);
        std::copy(data, data + size, Bytes.data() + Used);
        Used += size;
        return size;
    }
    std::vector<uint8_t> Bytes;
    size_t Used = 0;
};

void LibraryEncode(TBitmap& picture, const TEncodeOptions& options, TReusedSink& sink)
{
    codec_detail::TCompressor compressor(nullptr, nullptr);
    auto* info = compressor.Get();
    codec_detail::InstallMemoryDestination(info, sink);
    info->image_width = static_cast<JDIMENSION>(picture.Width());
    info->image_height = static_cast<JDIMENSION>(picture.Height());
    info->input_components = 3;
    // The library reads each row as blue, green, red bytes, as the 24-bit bitmap stores them, so
    // no conversion is needed.
    info->in_color_space = JCS_EXT_BGR;
    // The defaults come first because they reset the quantization tables; the tables added after
    // them replace the defaults.
    jpeg_set_defaults(info);
    for (int slot = 0; slot < 2; ++slot) {
        unsigned int values[64];
        std::copy(options.Tables[slot]->begin(), options.Tables[slot]->end(), values);
        // A scale of 100 keeps the values as given, and forcing baseline limits them to 1 to 255,
        // which StandardTable already guarantees.
        jpeg_add_quant_table(info, slot, values, 100, TRUE);
    }
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = TRUE;
    jpeg_start_compress(info, TRUE);
    std::vector<JSAMPROW> rows(static_cast<size_t>(picture.Height()));
    for (int32_t y = 0; y < picture.Height(); ++y)
        rows[y] = picture.ScanLine(y);
    // jpeg_write_scanlines may take fewer rows than it is offered, so each call passes the rows
    // not yet written.
    while (info->next_scanline < info->image_height)
        jpeg_write_scanlines(info, rows.data() + info->next_scanline, info->image_height - info->next_scanline);
    jpeg_finish_compress(info);
}

void LibraryDecode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels)
{
    codec_detail::TDecompressor decompressor(nullptr, nullptr);
    auto* info = decompressor.Get();
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(info);
    // Rows are rounded up to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const size_t stride = (static_cast<size_t>(info->output_width) * 3 + 3) & ~size_t{3};
    pixels.resize(stride * info->output_height);
    std::vector<JSAMPROW> rows(info->output_height);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = pixels.data() + y * stride;
    // jpeg_read_scanlines may also return fewer rows than asked, so the loop goes on from
    // output_scanline.
    while (info->output_scanline < info->output_height)
        jpeg_read_scanlines(info, rows.data() + info->output_scanline, info->output_height - info->output_scanline);
    jpeg_finish_decompress(info);
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EncodeRatio(benchmark::State& state)
{
    TBitmap picture = MakePicture(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const auto options = Options(75);
    TJPEGEncoder encoder;  // kept across runs, as a document keeps it
    TReusedSink ours, library;
    {
        // One untimed run first: a document's encoder, like a batch's, is warm after its first
        // picture, and the steady state is what the ratio is about.
        TBitmapRowSource rows(ViewOf(picture));
        encoder.Encode(Settings(picture), rows, options, ours);
        LibraryEncode(picture, options, library);
    }
    double ourTime = 0, libraryTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Resetting Used makes each run write from the start, so after the loop `ours.Used` and
        // `library.Used` hold the last run's sizes, which the size ratio uses.
        ours.Used = 0;
        TBitmapRowSource rows(ViewOf(picture));
        encoder.Encode(Settings(picture), rows, options, ours);
        ourTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        library.Used = 0;
        LibraryEncode(picture, options, library);
        libraryTime += Seconds(start);
    }
    // The ratio divides total times, so the division by the run count cancels and only the two
    // per-run averages need it.
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ourTime / runs;
    state.counters["library_ms"] = 1000 * libraryTime / runs;
    state.counters["ratio"] = ourTime / libraryTime;
    state.counters["size_ratio"] = static_cast<double>(ours.Used) / static_cast<double>(library.Used);
    // BytesPerLine includes any row padding, so this is the bitmap's memory rather than width
    // times height times 3.
    state.counters["picture_MB"] = picture.BytesPerLine() * static_cast<double>(picture.Height()) / 1e6;
}

void BM_Requantize(benchmark::State& state)
{
    TBitmap picture = MakePicture(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    TJPEGEncoder encoder;
    TBitmapRowSource rows(ViewOf(picture));
    // Prepare runs the forward path once; each iteration then calls only the two-argument Encode
    // with new tables on the kept coefficients.
    encoder.Prepare(Settings(picture), rows);
    TReusedSink sink;
    int quality = 40;
    for (auto _ : state) {
        sink.Used = 0;
        encoder.Encode(Options(quality), sink);
        // Switching between 40 and 80 means each run's tables differ from those of the run before
        // it.
        quality = quality == 40 ? 80 : 40;
    }
}

void BM_DecodeRatio(benchmark::State& state)
{
    TBitmap picture = MakePicture(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    TJPEGEncoder encoder;
    TBitmapRowSource rows(ViewOf(picture));
    encoder.Prepare(Settings(picture), rows);
    TReusedSink sink;
    encoder.Encode(Options(75), sink);
    // Only the first Used bytes are the stream; Bytes may be longer.
    const std::vector<uint8_t> file(sink.Bytes.begin(), sink.Bytes.begin() + static_cast<ptrdiff_t>(sink.Used));
    TDecodeOptions options;
    options.RowOrder = TRowOrder::TopDown;
    TBitmap decoded;
    std::vector<uint8_t> pixels;
    double ourTime = 0, libraryTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // `decoded` and `pixels` are reused across iterations, so both sides may keep their
        // buffers from the previous run.
        DecodeJPEG(file, options, decoded);
        ourTime += Seconds(start);
        start = std::chrono::steady_clock::now();
        LibraryDecode(file, pixels);
        libraryTime += Seconds(start);
    }
    state.counters["ours_ms"] = 1000 * ourTime / static_cast<double>(state.iterations());
    state.counters["library_ms"] = 1000 * libraryTime / static_cast<double>(state.iterations());
    state.counters["ratio"] = ourTime / libraryTime;
}

// 12 megapixels, and a tiny size for the smoke run of the test suite.
BENCHMARK(BM_EncodeRatio)->Args({4000, 3000})->Args({64, 48})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Requantize)->Args({4000, 3000})->Args({64, 48})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeRatio)->Args({4000, 3000})->Args({64, 48})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumbrisk

BENCHMARK_MAIN();
