// Picture loading against the bare libraries: a 12-megapixel PNG and TIFF read by
// LoadPicture (file into memory, reader, working bitmap) and by libpng / libtiff alone
// decoding the same file into a plain buffer. The ratios loader / library are printed at the
// end; the goal is at most 1.1. "--smoke" runs every case once on a tiny picture.
#include <benchmark/benchmark.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/picture_loader.h"

namespace {

using namespace lumbrisk;

// These are mutable because "--smoke" shrinks them in main before the files are written; every
// buffer size and both writers read them.
int32_t Width = 4000;  // 12 megapixels
int32_t Height = 3000;
// main sets these paths before any benchmark runs.
std::string PngFile, TiffLzwFile, TiffPlainFile;

// A photograph-like picture: smooth gradients with sensor-like noise, so the compressors
// do realistic work.
std::vector<uint8_t> MakePixels()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(Width) * Height * 3);
    uint32_t noise = 12345;
    size_t index = 0;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                noise = noise * 1664525u + 1013904223u;
                // Each channel has its own gradient, reduced modulo 256, plus 0 to 7 of noise from
                // the top three bits, so values can reach 262; the cap below brings them back to
                // 255.
                const int value = (x * (channel + 1) / 16 + y / (channel + 2)) % 256 + static_cast<int>(noise >> 29);
                rgb[index++] = static_cast<uint8_t>(value > 255 ? 255 : value);
            }
    return rgb;
}

void WritePng(const std::string& file, const std::vector<uint8_t>& rgb)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error while writing jumps back here and ends the process, as no case can run
    // without the file.
    if (setjmp(png_jmpbuf(png)))
        std::abort();
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < Height; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * Width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

void WriteTiff(const std::string& file, const std::vector<uint8_t>& rgb, uint16_t compression)
{
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(Width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(Height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // With 0, libtiff chooses the rows per strip; LibtiffAlone then reads the file strip by strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    for (int32_t y = 0; y < Height; ++y)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(y) * Width * 3,
                          static_cast<uint32_t>(y), 0);
    TIFFClose(tiff);
}

void LoadWithLoader(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        TPicture picture;
        TPictureInfo info;
        LoadPicture(picture, file, false, info, 0, 0);
        // Keeps the compiler from dropping the load whose result is otherwise unused.
        benchmark::DoNotOptimize(picture.Bitmap.Memory());
    }
}

// libpng alone, the usual way: stdio file, RGB rows into one buffer.
bool DecodePngAlone(png_structp png, png_infop info, FILE* in, uint8_t* pixels)
{
    // A libpng error during reading jumps back here, and the function then reports failure instead
    // of returning through the read calls.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, in);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Row pointers go into the caller's buffer at libpng's row stride; for 8-bit RGB that is
    // Width*3 bytes, which fits the buffer of Width*Height*3.
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + rowBytes * y;
    png_read_image(png, rows.data());
    return true;
}

void BM_Png_LoadPicture(benchmark::State& state)
{
    LoadWithLoader(state, PngFile);
}

void BM_Png_LibpngAlone(benchmark::State& state)
{
    for (auto _ : state) {
        FILE* in = std::fopen(PngFile.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // The buffer is allocated inside the timed loop, as LoadPicture must allocate its bitmap
        // on each run too.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(Width) * Height * 3]);
        if (!DecodePngAlone(png, info, in, pixels.get()))
            state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(pixels.get());
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
    }
}

void LibtiffAlone(benchmark::State& state, const std::string& file)
{
    for (auto _ : state) {
        TIFF* tiff = TIFFOpen(file.c_str(), "r");
        const size_t size = static_cast<size_t>(Width) * Height * 3;
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[size]);
        size_t done = 0;
        for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff); ++strip) {
            // A size of -1 reads the whole strip; strips are decoded back to back, and `done`
            // advances by the bytes each one returned.
            const tmsize_t got = TIFFReadEncodedStrip(tiff, strip, pixels.get() + done, -1);
            if (got < 0) {
                state.SkipWithError("libtiff failed");
                break;
            }
            done += static_cast<size_t>(got);
        }
        benchmark::DoNotOptimize(pixels.get());
        TIFFClose(tiff);
    }
}

void BM_TiffLzw_LoadPicture(benchmark::State& state)
{
    LoadWithLoader(state, TiffLzwFile);
}
void BM_TiffLzw_LibtiffAlone(benchmark::State& state)
{
    LibtiffAlone(state, TiffLzwFile);
}
void BM_TiffUncompressed_LoadPicture(benchmark::State& state)
{
    LoadWithLoader(state, TiffPlainFile);
}
void BM_TiffUncompressed_LibtiffAlone(benchmark::State& state)
{
    LibtiffAlone(state, TiffPlainFile);
}

BENCHMARK(BM_Png_LoadPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Png_LibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffLzw_LoadPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffLzw_LibtiffAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffUncompressed_LoadPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TiffUncompressed_LibtiffAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps the time of every case (the median when repetitions are asked for) so the ratios
// can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // An iteration run without repetitions is kept as it is; with repetitions only the
            // median aggregate is kept, and entries are keyed by function name.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || run.aggregate_name == "median")
                Times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv)
{
    // This is a copy of argv, so an entry can be replaced without touching argv itself.
    std::vector<char*> arguments(argv, argv + argc);
    std::string minimumTime = "--benchmark_min_time=0.001";
    for (auto it = arguments.begin() + 1; it != arguments.end(); ++it)
        if (std::string(*it) == "--smoke") {
            Width = 64;
            Height = 48;
            *it = minimumTime.data();
        }
    int count = static_cast<int>(arguments.size());
    // Initialize may remove the flags it recognizes and lower `count`.
    benchmark::Initialize(&count, arguments.data());

    // The process id keeps runs started at the same time from sharing files.
    const auto folder = std::filesystem::temp_directory_path() / ("lumbrisk-bench-loading-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    PngFile = (folder / "picture.png").string();
    TiffLzwFile = (folder / "picture-lzw.tif").string();
    TiffPlainFile = (folder / "picture-uncompressed.tif").string();
    {
        // The pixel buffer, 36,000,000 bytes at full size, lives only in this scope, so it is
        // freed before any timing starts.
        const std::vector<uint8_t> rgb = MakePixels();
        WritePng(PngFile, rgb);
        WriteTiff(TiffLzwFile, rgb, COMPRESSION_LZW);
        WriteTiff(TiffPlainFile, rgb, COMPRESSION_NONE);
    }

    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove_all(folder);

    for (const char* format : {"Png", "TiffLzw", "TiffUncompressed"}) {
        const std::string prefix = std::string("BM_") + format + "_";
        const auto loader = reporter.Times.find(prefix + "LoadPicture");
        // The PNG cases pair with the libpng-only case, and both TIFF cases pair with the
        // libtiff-only case.
        const auto library =
            reporter.Times.find(prefix + (std::string(format) == "Png" ? "LibpngAlone" : "LibtiffAlone"));
        // A ratio is printed only when both cases reported a time; an errored case is never
        // recorded, so its format is skipped.
        if (loader != reporter.Times.end() && library != reporter.Times.end() && library->second > 0)
            std::printf("ratio %-17s LoadPicture / library alone = %.3f\n", format, loader->second / library->second);
    }
    return 0;
}
