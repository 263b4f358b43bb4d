/*
 * Decodes JPEG streams into a TBitmap through the shared stream reader. Each entry point opens the
 * stream with a table-id remap. DecodeJPEG then sets output parameters from TDecodeOptions, starts
 * decompression and sizes the bitmap from the library's scaled output size. It reads the rows in
 * one pass, or, for buffered-image decoding, once per output pass, telling the observer after
 * each. Greyscale and colour-quantized output go to an 8-bit bitmap with a palette taken from the
 * library. CMYK and YCCK are converted row by row to blue-green-red, and other colour streams
 * arrive directly as BGR.
 */
#include "codec/jpeg_decoder.h"

#include <string>
#include <vector>

#include "codec/jpeg_stream_reader.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

using namespace codec_detail;

namespace {

constexpr int PaletteColours = 236;

bool IsFourComponent(J_COLOR_SPACE space)
{
    return space == JCS_CMYK || space == JCS_YCCK;
}

void SetUpOutput(TDecompressor& decompressor, const TDecodeOptions& options)
{
    auto* info = decompressor.Get();
    switch (options.IDCTMethod) {
    case TDCTMethod::IntegerAccurate: info->dct_method = JDCT_ISLOW; break;
    case TDCTMethod::IntegerFast: info->dct_method = JDCT_IFAST; break;
    // The float method is refused, through Fail, before any other output parameter is set.
    case TDCTMethod::Float: Fail(decompressor.Common(), JERR_NOT_COMPILED);
    }
    // Only these denominators pass; the output is 1/denominator of the picture, so 4 turns a
    // 1000-pixel-wide picture into 250.
    if (options.ScaleDenominator != 1 && options.ScaleDenominator != 2 && options.ScaleDenominator != 4 &&
        options.ScaleDenominator != 8)
        Fail(decompressor.Common(), JERR_BAD_DCTSIZE, options.ScaleDenominator);
    info->scale_num = 1;
    info->scale_denom = static_cast<unsigned int>(options.ScaleDenominator);
    if (info->jpeg_color_space == JCS_GRAYSCALE) {
        info->out_color_space = JCS_GRAYSCALE;
    } else if (IsFourComponent(info->jpeg_color_space)) {
        // The library converts YCCK to CMYK on output, so both four-component spaces reach
        // ReadRows as CMYK.
        info->out_color_space = JCS_CMYK;
    } else if (options.Palette) {
        info->out_color_space = JCS_RGB;
        info->quantize_colors = TRUE;
        info->desired_number_of_colors = PaletteColours;
        info->dither_mode = JDITHER_FS;
        info->two_pass_quantize = TRUE;
    } else {
        // JCS_EXT_BGR has the library write blue, green, red, the 24-bit bitmap's byte order, so
        // rows go straight into the bitmap.
        info->out_color_space = JCS_EXT_BGR;
    }
    // Buffered-image mode is used only for multi-scan streams; a single-scan stream decodes in one
    // pass even when progressive display is asked for.
    info->buffered_image = options.ProgressiveDisplay && jpeg_has_multiple_scans(info) ? TRUE : FALSE;
}

void TakePalette(TDecompressor& decompressor, TBitmap& output)
{
    auto* info = decompressor.Get();
    auto& palette = output.Palette();
    if (info->out_color_space == JCS_GRAYSCALE) {
        // Grey level 128 becomes 0x00808080.
        for (uint32_t level = 0; level < 256; ++level)
            palette[level] = level | (level << 8) | (level << 16);
        output.SetPaletteSize(256);
        return;
    }
    // Packs the library's red, green and blue colour-map rows as 0x00BBGGRR.
    for (int i = 0; i < info->actual_number_of_colors; ++i)
        palette[i] = uint32_t{info->colormap[0][i]} | (uint32_t{info->colormap[1][i]} << 8) |
                     (uint32_t{info->colormap[2][i]} << 16);
    output.SetPaletteSize(info->actual_number_of_colors);
}

// Adobe writers store CMYK inverted (0 = full ink); others store it plainly.
void CMYKRowToBGR(const uint8_t* cmyk, int32_t width, bool inverted, uint8_t* bgr)
{
    for (int32_t x = 0; x < width; ++x) {
        // Plain CMYK is flipped to the inverted form, where 255 means no ink. Each channel is then
        // colour × black / 255, rounded: inverted yellow 255 and black 128 give blue (32640 + 127)
        // / 255 = 128.
        int32_t cyan = cmyk[4 * x], magenta = cmyk[4 * x + 1], yellow = cmyk[4 * x + 2], black = cmyk[4 * x + 3];
        if (!inverted) {
            cyan = 255 - cyan;
            magenta = 255 - magenta;
            yellow = 255 - yellow;
            black = 255 - black;
        }
        bgr[3 * x] = static_cast<uint8_t>((yellow * black + 127) / 255);
        bgr[3 * x + 1] = static_cast<uint8_t>((magenta * black + 127) / 255);
        bgr[3 * x + 2] = static_cast<uint8_t>((cyan * black + 127) / 255);
    }
}

// One output pass: every row into the bitmap; many rows per call into top-down storage.
void ReadRows(TDecompressor& decompressor, TBitmap& output)
{
    auto* info = decompressor.Get();
    const auto height = static_cast<int32_t>(info->output_height);
    if (info->out_color_space == JCS_CMYK) {
        // A four-byte-per-pixel row cannot go into the 24-bit bitmap, so each row lands here first
        // and is converted.
        std::vector<uint8_t> cmyk(static_cast<size_t>(info->output_width) * 4);
        JSAMPROW row = cmyk.data();
        while (info->output_scanline < info->output_height) {
            // The row index is taken before the read, which advances output_scanline.
            const auto y = static_cast<int32_t>(info->output_scanline);
            if (jpeg_read_scanlines(info, &row, 1) == 1)
                CMYKRowToBGR(cmyk.data(), static_cast<int32_t>(info->output_width), info->saw_Adobe_marker != FALSE,
                             output.ScanLine(y));
        }
        return;
    }
    // One pointer per output row, indexed from the top, pointing at that row wherever the row
    // order stores it.
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        rows[y] = output.ScanLine(y);
    const bool manyRows = output.RowOrder() == TRowOrder::TopDown;
    while (info->output_scanline < info->output_height) {
        const JDIMENSION first = info->output_scanline;
        // Offsetting by output_scanline keeps each pointer on its own row when a call returns
        // fewer rows than asked.
        jpeg_read_scanlines(info, rows.data() + first, manyRows ? info->output_height - first : 1);
    }
}

}  // namespace

// 16384 × 16384 is exactly 2^28 pixels and passes; 20000 × 20000 is 400,000,000 and throws.
void CheckFrameSize(int64_t width, int64_t height)
{
    // Each side alone first, so the product cannot overflow.
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels)
        throw EJPEG("Picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (at most " + std::to_string(kMaxPicturePixels) + ")");
}

TJPEGHeader ReadJPEGHeader(std::span<const uint8_t> bytes, TWarningList* warnings)
{
    TDecompressor decompressor(warnings, nullptr);
    TTableIdRemap remap;
    OpenStream(decompressor, bytes, remap);
    return HeaderOf(decompressor, remap);
}

void DecodeJPEG(std::span<const uint8_t> bytes, const TDecodeOptions& options, TBitmap& output, TWarningList* warnings,
                TCodecProgress* progress, TDecodePassObserver* observer, TJPEGHeader* header)
{
    TDecompressor decompressor(warnings, progress);
    TTableIdRemap remap;
    OpenStream(decompressor, bytes, remap);
    // The header is written before decompression starts, so the caller has it even when decoding
    // later throws.
    if (header != nullptr)
        *header = HeaderOf(decompressor, remap);
    SetUpOutput(decompressor, options);
    auto* info = decompressor.Get();
    // The output size and component count are known only after this call, so SetSize and the
    // palette choice follow it.
    jpeg_start_decompress(info);
    const bool palette = info->out_color_components == 1 || info->quantize_colors;
    // SetSize leaves the pixels undefined; ReadRows writes every row of each pass.
    output.SetSize(static_cast<int32_t>(info->output_width), static_cast<int32_t>(info->output_height),
                   palette ? TPixelFormat::pf8bit : TPixelFormat::pf24bit, options.RowOrder);
    if (!info->buffered_image) {
        if (palette)
            TakePalette(decompressor, output);
        ReadRows(decompressor, output);
    } else {
        int pass = 0;
        for (;;) {
            // Each output pass shows every scan the library has read so far.
            jpeg_start_output(info, info->input_scan_number);
            // The library can pick a new colour map for each output pass, so the palette is taken
            // again.
            if (palette)
                TakePalette(decompressor, output);
            ReadRows(decompressor, output);
            jpeg_finish_output(info);
            if (observer != nullptr)
                observer->OnPassComplete(output, pass);
            ++pass;
            // Once the library has read the whole input, the pass just shown is the final picture.
            if (jpeg_input_complete(info))
                break;
        }
    }
    jpeg_finish_decompress(info);
}

}  // namespace lumbrisk
