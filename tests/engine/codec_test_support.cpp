/*
 * Helpers for the codec tests that build inputs and run both encoders. MakePhoto and ScaledTable
 * produce a repeatable 24-bit picture and scaled quantization tables. LibraryEncode feeds them
 * straight through libjpeg as a reference, while OurEncode pushes the same picture through
 * TJPEGEncoder, both collecting the bytes in a TVectorSink. WriteTemporary and RunCommand let a
 * test hand those bytes to an outside program and read back what it prints.
 */
#include "tests/engine/codec_test_support.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "codec/jpeg_library.h"
#include "codec/jpeg_memory_io_detail.h"

namespace lumbrisk::codec_test {

// Each pixel depends only on its position, the seed and the generator state, which advances once
// per pixel in row order, so equal arguments give equal pixels.
TBitmap MakePhoto(int32_t width, int32_t height, TRowOrder order, uint32_t seed)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    uint32_t state = seed * 2654435761u + 12345u;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits of the state give noise from -8 to 7.
            const int noise = static_cast<int>((state >> 24) & 15) - 8;
            // The max keeps a zero width or height from dividing by zero.
            const double fx = static_cast<double>(x) / std::max(width, 1),
                         fy = static_cast<double>(y) / std::max(height, 1);
            // Cells of 37 by 29 pixels on every fifth diagonal band get a red lift and a blue
            // drop, which gives the picture sharp edges.
            const bool edge = ((x / 37) + (y / 29)) % 5 == 0;
            const int red = static_cast<int>(128 + 100 * std::sin(6.0 * fx + 2.0 * fy)) + noise + (edge ? 40 : 0);
            const int green = static_cast<int>(120 + 90 * std::cos(4.0 * fy - 3.0 * fx)) + noise;
            const int blue = static_cast<int>(110 + 80 * std::sin(9.0 * fx * fy + 1.0)) - noise - (edge ? 50 : 0);
            // Bytes are stored blue, green, red, matching the JCS_EXT_BGR input that LibraryEncode
            // declares.
            row[3 * x] = static_cast<uint8_t>(std::clamp(blue, 0, 255));
            row[3 * x + 1] = static_cast<uint8_t>(std::clamp(green, 0, 255));
            row[3 * x + 2] = static_cast<uint8_t>(std::clamp(red, 0, 255));
        }
    }
    return picture;
}

TQuantTable ScaledTable(bool chroma, int quality)
{
    static constexpr std::array<uint8_t, 64> Luma = {
        16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
        69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
        81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
    static constexpr std::array<uint8_t, 64> Chroma = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                                       24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                                       99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
    // Library-style quality scaling: quality 90 gives scale 20, so the luma entry 16 becomes
    // (16·20+50)/100 = 3, and quality 30 gives 5000/30 = 166. Quality 50 gives scale 100 and
    // leaves the base tables as they are; the clamp keeps every entry within 1..255.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    TQuantTable table{};
    for (int k = 0; k < 64; ++k)
        table[k] = static_cast<uint8_t>(std::clamp(((chroma ? Chroma[k] : Luma[k]) * scale + 50) / 100, 1, 255));
    return table;
}

std::vector<uint8_t> LibraryEncode(const TBitmap& picture, const TQuantTable& luma, const TQuantTable& chroma,
                                   const TForwardSettings& settings, bool optimize)
{
    TVectorSink sink;
    codec_detail::TCompressor compressor(nullptr, nullptr);
    auto* info = compressor.Get();
    codec_detail::InstallMemoryDestination(info, sink);
    info->image_width = static_cast<JDIMENSION>(picture.Width());
    info->image_height = static_cast<JDIMENSION>(picture.Height());
    info->input_components = 3;
    info->in_color_space = JCS_EXT_BGR;
    // jpeg_set_defaults reads in_color_space, so that field is set first; the tables and sampling
    // below overwrite what it chose.
    jpeg_set_defaults(info);
    if (settings.Greyscale)
        jpeg_set_colorspace(info, JCS_GRAYSCALE);
    unsigned int values[64];
    std::copy(luma.begin(), luma.end(), values);
    // A scale factor of 100 stores the entries unchanged, and force_baseline TRUE limits them to
    // 1..255.
    jpeg_add_quant_table(info, 0, values, 100, TRUE);
    std::copy(chroma.begin(), chroma.end(), values);
    jpeg_add_quant_table(info, 1, values, 100, TRUE);
    // Sampling is set only for three components, since greyscale output has a single one.
    if (!settings.Greyscale)
        for (int c = 0; c < 3; ++c) {
            info->comp_info[c].h_samp_factor = settings.Sampling[c].Horizontal;
            info->comp_info[c].v_samp_factor = settings.Sampling[c].Vertical;
        }
    info->dct_method = JDCT_ISLOW;
    info->optimize_coding = optimize ? TRUE : FALSE;
    jpeg_start_compress(info, TRUE);
    // next_scanline counts the rows accepted so far, so each pass writes the next row by its
    // index.
    while (info->next_scanline < info->image_height) {
        auto* row = const_cast<JSAMPROW>(picture.ScanLine(static_cast<int32_t>(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return std::move(sink.Bytes());
}

TEncodeOptions OptionsWith(const TQuantTable& luma, const TQuantTable& chroma)
{
    TEncodeOptions options;
    options.Tables[0] = luma;
    options.Tables[1] = chroma;
    return options;
}

TForwardSettings SettingsFor(const TBitmap& picture, TComponentSampling luma, TComponentSampling chroma, bool greyscale)
{
    TForwardSettings settings;
    settings.Width = picture.Width();
    settings.Height = picture.Height();
    settings.Greyscale = greyscale;
    settings.Sampling = {luma, chroma, chroma};
    return settings;
}

std::vector<uint8_t> OurEncode(const TBitmap& picture, const TForwardSettings& settings, const TEncodeOptions& options,
                               TWarningList* warnings)
{
    // The row source is built over a copy rather than over the caller's picture, which is taken as
    // const.
    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    TVectorSink sink;
    encoder.Encode(settings, rows, options, sink, warnings);
    return std::move(sink.Bytes());
}

std::string WriteTemporary(const std::vector<uint8_t>& bytes, const std::string& suffix)
{
    // The process id and a per-process counter keep names distinct across calls and across test
    // processes running at the same time.
    static int counter = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("lumbrisk_codec_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + suffix);
    // The unnamed stream is closed at the end of the statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

int RunCommand(const std::string& command, std::string& output)
{
    output.clear();
    // Appending 2>&1 routes the command's error output into the same pipe.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    // A command that did not exit normally gives -1, as does a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lumbrisk::codec_test
