// Every format read through the picture loader from files made by an independent encoder
// (ImageMagick), compared pixel by pixel with the source picture or, for lossy and
// colour-converted cases, with ImageMagick's own reading of the same file.
#include <gtest/gtest.h>

#include "imaging/formats/eps_reader.h"
#include "imaging/picture_loader.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

using test::TRgbPicture;

// At 37 pixels an RGB row takes 111 bytes and a 1-bit row takes 5 bytes, and neither is a multiple
// of four. The 23 rows are odd as well, so interlaced and tiled layouts end in partial passes and
// tiles.
constexpr int32_t kWidth = 37;  // odd sizes exercise row padding
constexpr int32_t kHeight = 23;

// Chooses the picture that is encoded. The palette sources use the number of colours in their
// name, BlackWhite holds only pure black and white, and the two alpha sources add AlphaAt as a
// fourth channel.
enum class TSource { Pattern, Palette200, Palette16, BlackWhite, Alpha, BinaryAlpha };
// Chooses what the decoded bitmap is compared with: the source pixels, the source composited over
// white, or ImageMagick's own decode of the converted file.
enum class TExpect { Source, Composite, Reference };

// Alpha of the alpha sources: a ramp across the picture, or cut at one half.
uint8_t AlphaAt(TSource source, int32_t x, int32_t y)
{
    // The alpha ramps from 0 to 255 across the width, rises by 3 per row and wraps at 256. For
    // example, x=18 and y=10 give 18*255/36 = 127, plus 30, which is 157. At x=36 and y=1 the sum
    // is 258, which wraps to 2.
    const int value = (x * 255 / (kWidth - 1) + y * 3) % 256;
    // Here each pixel is either fully clear or fully opaque, so the palette PNG and GIF cases can
    // store the transparency without losing anything.
    if (source == TSource::BinaryAlpha)
        return value < 128 ? 0 : 255;
    return static_cast<uint8_t>(value);
}

TRgbPicture SourcePicture(TSource source)
{
    // Pattern and Alpha both fall through to the default test pattern. BinaryAlpha takes a
    // 100-colour palette pattern, so its colours plus one transparent entry still fit in a
    // palette.
    switch (source) {
    case TSource::Palette200: return test::PalettePattern(kWidth, kHeight, 200);
    case TSource::Palette16: return test::PalettePattern(kWidth, kHeight, 16);
    case TSource::BinaryAlpha: return test::PalettePattern(kWidth, kHeight, 100);
    case TSource::BlackWhite: {
        // The two-colour pattern is forced to pure black and white: any non-zero red channel
        // becomes white. This keeps the picture exact for the bilevel BMP, Group 4 TIFF and PBM
        // cases.
        TRgbPicture picture = test::PalettePattern(kWidth, kHeight, 2);
        for (size_t index = 0; index < picture.Rgb.size(); index += 3) {
            const uint8_t value = picture.Rgb[index] ? 255 : 0;
            picture.Rgb[index] = picture.Rgb[index + 1] = picture.Rgb[index + 2] = value;
        }
        return picture;
    }
    default: return test::TestPattern(kWidth, kHeight);
    }
}

// The source written for convert: PPM, or PAM with an alpha channel.
std::vector<uint8_t> SourceFile(TSource source)
{
    const TRgbPicture picture = SourcePicture(source);
    // PPM cannot carry alpha, so only the alpha sources are written as PAM.
    if (source != TSource::Alpha && source != TSource::BinaryAlpha)
        return test::EncodePpm(picture);
    // This PAM header declares four channels per pixel with a maximum value of 255. After ENDHDR,
    // each pixel is stored as four bytes in R, G, B, A order.
    const std::string header = "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // The source buffer is packed RGB in row-major order with no row padding. The index is
            // widened to size_t before the multiply.
            const uint8_t* rgb = &picture.Rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            bytes.insert(bytes.end(), {rgb[0], rgb[1], rgb[2], AlphaAt(source, x, y)});
        }
    return bytes;
}

// Alpha over white, rounded: what every reader promises for translucent pixels.
TRgbPicture CompositeOnWhite(TSource source)
{
    TRgbPicture picture = SourcePicture(source);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const uint32_t alpha = AlphaAt(source, x, y);
            for (int channel = 0; channel < 3; ++channel) {
                uint8_t& value = picture.Rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + channel];
                // This composites over white and rounds to the nearest value. For example, value
                // 100 with alpha 128 gives (12800 + 32385 + 127) / 255 = 177. Alpha 0 gives 255,
                // and alpha 255 gives back the value unchanged.
                value = static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    return picture;
}

// Describes one parameterised case: how ImageMagick builds the file, and what the loader must
// report and decode from it.
struct TFormatCase {
    const char* Name;
    TSource Source;
    const char* ConvertArguments;  // the output file name follows, with its extension
    const char* Extension;
    // The format number the loader must report. It matches the reader class table, so 1 is bitmap,
    // 3 is TIFF, 7 is GIF, 8 is PNG and 13 is the portable pixmap family.
    uint8_t FormatIndex;
    // The depth the file stores, such as 48 for 16-bit channels or 7 for a GIF colour map with 128
    // entries.
    int32_t BitsPerPixel;
    TExpect Expect;
    // The largest difference allowed in any channel. It is non-zero only for the RGB565, CMYK and
    // JPEG-in-TIFF cases, and all of those compare against ImageMagick's reading.
    int Tolerance;
};

// The palette patterns use at most 128 distinct colours, so GIF colour maps have 7 bits.
const TFormatCase kFormatCases[] = {
    {"Bmp24", TSource::Pattern, "-type truecolor BMP3:", "bmp", 1, 24, TExpect::Source, 0},
    {"Bmp32Bitfields", TSource::Pattern, "-alpha set BMP:", "bmp", 1, 32, TExpect::Source, 0},
    {"Bmp16Rgb565", TSource::Pattern, "-define bmp:subtype=RGB565 BMP:", "bmp", 1, 16, TExpect::Reference, 1},
    {"Bmp8", TSource::Palette200, "-type palette BMP3:", "bmp", 1, 8, TExpect::Source, 0},
    {"Bmp8Rle", TSource::Palette200, "-type palette -compress RLE BMP3:", "bmp", 1, 8, TExpect::Source, 0},
    {"Bmp4", TSource::Palette16, "-type palette BMP3:", "bmp", 1, 4, TExpect::Source, 0},
    {"Bmp1", TSource::BlackWhite, "-type bilevel BMP3:", "bmp", 1, 1, TExpect::Source, 0},
    {"BmpOs2Core", TSource::Palette200, "-type palette BMP2:", "bmp", 1, 8, TExpect::Source, 0},
    {"Png24", TSource::Pattern, "PNG24:", "png", 8, 24, TExpect::Source, 0},
    {"Png48", TSource::Pattern, "-depth 16 PNG48:", "png", 8, 48, TExpect::Source, 0},
    {"PngPalette", TSource::Palette200, "PNG8:", "png", 8, 8, TExpect::Source, 0},
    {"PngGrey", TSource::Pattern, "-colorspace gray -depth 8 PNG:", "png", 8, 8, TExpect::Reference, 0},
    {"PngGrey2Bit", TSource::Pattern, "-colorspace gray -depth 2 PNG:", "png", 8, 2, TExpect::Reference, 0},
    {"PngInterlaced", TSource::Pattern, "-interlace PNG PNG24:", "png", 8, 24, TExpect::Source, 0},
    {"PngAlpha", TSource::Alpha, "PNG32:", "png", 8, 32, TExpect::Composite, 0},
    {"PngAlphaInterlaced", TSource::Alpha, "-interlace PNG PNG32:", "png", 8, 32, TExpect::Composite, 0},
    {"PngPaletteTransparency", TSource::BinaryAlpha, "PNG8:", "png", 8, 8, TExpect::Composite, 0},
    {"Gif", TSource::Palette200, "GIF:", "gif", 7, 7, TExpect::Source, 0},
    {"GifInterlaced", TSource::Palette200, "-interlace GIF GIF:", "gif", 7, 7, TExpect::Source, 0},
    {"Gif16Colours", TSource::Palette16, "GIF:", "gif", 7, 4, TExpect::Source, 0},
    {"GifTransparency", TSource::BinaryAlpha, "GIF:", "gif", 7, 7, TExpect::Composite, 0},
    {"TiffNone", TSource::Pattern, "-compress None TIFF:", "tif", 3, 24, TExpect::Source, 0},
    {"TiffLzw", TSource::Pattern, "-compress LZW TIFF:", "tif", 3, 24, TExpect::Source, 0},
    {"TiffDeflate", TSource::Pattern, "-compress Zip TIFF:", "tiff", 3, 24, TExpect::Source, 0},
    {"TiffPackBits", TSource::Pattern, "-compress RLE TIFF:", "tif", 3, 24, TExpect::Source, 0},
    {"TiffTiles", TSource::Pattern, "-define tiff:tile-geometry=16x16 -compress LZW TIFF:", "tif", 3, 24,
     TExpect::Source, 0},
    {"TiffPlanar", TSource::Pattern, "-interlace Plane -compress LZW TIFF:", "tif", 3, 24, TExpect::Source, 0},
    {"TiffStrips", TSource::Pattern, "-define tiff:rows-per-strip=5 -compress Zip TIFF:", "tif", 3, 24, TExpect::Source,
     0},
    {"TiffPalette", TSource::Palette200, "-type palette TIFF:", "tif", 3, 8, TExpect::Source, 0},
    {"TiffGrey", TSource::Pattern, "-colorspace gray -depth 8 TIFF:", "tif", 3, 8, TExpect::Reference, 0},
    {"Tiff16Bit", TSource::Pattern, "-depth 16 TIFF:", "tif", 3, 48, TExpect::Source, 0},
    {"TiffCmyk", TSource::Pattern, "-colorspace CMYK TIFF:", "tif", 3, 32, TExpect::Reference, 2},
    {"TiffJpeg", TSource::Pattern, "-compress JPEG -quality 90 TIFF:", "tif", 3, 24, TExpect::Reference, 2},
    {"TiffGroup4", TSource::BlackWhite, "-type bilevel -compress Group4 TIFF:", "tif", 3, 1, TExpect::Source, 0},
    {"TiffAlpha", TSource::Alpha, "-alpha set TIFF:", "tif", 3, 32, TExpect::Composite, 0},
    {"PpmPlain", TSource::Pattern, "-compress none PPM:", "ppm", 13, 24, TExpect::Source, 0},
    {"PpmRaw16Bit", TSource::Pattern, "-depth 16 PPM:", "ppm", 13, 48, TExpect::Source, 0},
    {"Pgm", TSource::Pattern, "PGM:", "pgm", 13, 8, TExpect::Reference, 0},
    {"PbmRaw", TSource::BlackWhite, "PBM:", "pbm", 13, 1, TExpect::Source, 0},
    {"PbmPlain", TSource::BlackWhite, "-compress none PBM:", "pbm", 13, 1, TExpect::Source, 0},
};

// GoogleTest uses this to print a parameter in failure messages, so a failure shows the case name
// instead of the struct's raw bytes.
void PrintTo(const TFormatCase& format, std::ostream* out)
{
    *out << format.Name;
}

// The fixture adds nothing; each case's data comes from GetParam.
class PictureFormats : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(PictureFormats, ReadsWhatAnIndependentEncoderWrote)
{
    const TFormatCase& format = GetParam();
    test::TTempFolder folder;
    // The source file's extension matches the format that SourceFile wrote for this source.
    const std::string source = folder.Path(
        format.Source == TSource::Alpha || format.Source == TSource::BinaryAlpha ? "source.pam" : "source.ppm");
    test::WriteBytes(source, SourceFile(format.Source));
    const std::string file = folder.Path(std::string("picture.") + format.Extension);
    // Each ConvertArguments string ends with a coder prefix such as "PNG24:". The quoted output
    // path is appended right after that prefix, so the prefix, not the extension, picks the
    // encoder.
    ASSERT_TRUE(test::RunShell("convert '" + source + "' " + format.ConvertArguments + "'" + file + "'"));

    TPicture picture;
    TPictureInfo info;
    LoadPicture(picture, file, false, info, 0, 0);
    // Sniffed stays false only when the reader chosen by the file's extension read the file. If
    // recognition by content had been needed, the extension table would be wrong.
    EXPECT_FALSE(info.Sniffed);
    EXPECT_EQ(info.FormatIndex, format.FormatIndex);
    EXPECT_EQ(info.BitsPerPixel, format.BitsPerPixel);
    // Reference is used where the source pixels cannot survive the encoding, such as greyscale,
    // CMYK, RGB565 and JPEG, so the loader must match ImageMagick's decode of the same file
    // instead.
    const TRgbPicture expected = format.Expect == TExpect::Source      ? SourcePicture(format.Source)
                                 : format.Expect == TExpect::Composite ? CompositeOnWhite(format.Source)
                                                                       : test::DecodeWithImageMagick(file);
    EXPECT_LE(test::MaxDifference(test::RgbOf(picture.Bitmap), expected), format.Tolerance);
    // The header alone tells the size the decode gives, so the limits can be met first.
    const TPictureSize size = picture.Reader->ReadSize(test::ReadBytes(file), file);
    // ReadSize is given the whole file but must agree exactly with the size the full decode
    // produced.
    EXPECT_EQ(size.Width, picture.Bitmap.Width());
    EXPECT_EQ(size.Height, picture.Bitmap.Height());
}

// The lambda names each instance after its case, so the names must stay unique and be valid
// GoogleTest identifiers.
INSTANTIATE_TEST_SUITE_P(Formats, PictureFormats, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A GIF frame smaller than its logical screen sits at its offset; the rest of the screen is white.
TEST(GifReader, FramePlacedOnTheLogicalScreen)
{
    test::TTempFolder folder;
    const TRgbPicture source = test::PalettePattern(6, 4, 20);
    test::WriteBytes(folder.Path("source.ppm"), test::EncodePpm(source));
    // The -page option sets a logical screen of 10 x 7 with the 6 x 4 frame at offset (3, 2). The
    // frame therefore covers x 3 to 8 and y 2 to 5.
    ASSERT_TRUE(test::RunShell("convert '" + folder.Path("source.ppm") + "' -page 10x7+3+2 GIF:'" +
                               folder.Path("frame.gif") + "'"));
    TPicture picture;
    TPictureInfo info;
    LoadPicture(picture, folder.Path("frame.gif"), false, info, 0, 0);
    const TRgbPicture read = test::RgbOf(picture.Bitmap);
    // The bitmap takes the size of the logical screen, not the size of the frame.
    ASSERT_EQ(read.Width, 10);
    ASSERT_EQ(read.Height, 7);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
            for (int channel = 0; channel < 3; ++channel) {
                const uint8_t expected =
                    inside ? source.Rgb[(static_cast<size_t>(y - 2) * 6 + (x - 3)) * 3 + channel] : 255;
                EXPECT_EQ(read.Rgb[(static_cast<size_t>(y) * 10 + x) * 3 + channel], expected) << x << "," << y;
            }
        }
}

// An EPS file with a TIFF preview reads as the preview; without one it is refused.
TEST(EpsReader, ReadsTheEmbeddedTiffPreviewOnly)
{
    test::TTempFolder folder;
    const TRgbPicture source = test::TestPattern(kWidth, kHeight);
    test::WriteBytes(folder.Path("source.ppm"), test::EncodePpm(source));
    ASSERT_TRUE(test::RunShell("convert '" + folder.Path("source.ppm") + "' -compress LZW TIFF:'" +
                               folder.Path("preview.tif") + "'"));
    const std::vector<uint8_t> tiff = test::ReadBytes(folder.Path("preview.tif"));
    // The bounding box in this minimal PostScript section matches the 37 x 23 preview.
    const std::string postScript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 37 23\nshowpage\n";

    // Builds the binary EPS header: four magic bytes, six little-endian 32-bit fields (PostScript
    // offset and length, two zero fields, TIFF offset and length), then two 0xFF bytes. That comes
    // to 4 + 24 + 2 = 30 bytes, which is why the PostScript starts at offset 30.
    auto header = [](uint32_t psOffset, uint32_t psLength, uint32_t tiffOffset, uint32_t tiffLength) {
        std::vector<uint8_t> bytes = {0xC5, 0xD0, 0xD3, 0xC6};
        for (uint32_t value : {psOffset, psLength, 0u, 0u, tiffOffset, tiffLength})
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(value >> shift));
        bytes.insert(bytes.end(), {0xFF, 0xFF});
        return bytes;
    };
    // The TIFF preview is placed directly after the PostScript section, at offset 30 plus the
    // PostScript length.
    std::vector<uint8_t> eps =
        header(30, static_cast<uint32_t>(postScript.size()), static_cast<uint32_t>(30 + postScript.size()),
               static_cast<uint32_t>(tiff.size()));
    eps.insert(eps.end(), postScript.begin(), postScript.end());
    eps.insert(eps.end(), tiff.begin(), tiff.end());
    test::WriteBytes(folder.Path("picture.eps"), eps);

    TPicture picture;
    TPictureInfo info;
    LoadPicture(picture, folder.Path("picture.eps"), false, info, 0, 0);
    // The pixels come from the embedded TIFF, but the file is still reported as EPS, which is
    // entry 4 in the class table, not TIFF's 3.
    EXPECT_EQ(info.FormatIndex, 4);
    EXPECT_EQ(info.FormatName, "Encapsulated PostScript image");
    // LZW is lossless, so the preview must match the source exactly.
    EXPECT_EQ(test::MaxDifference(test::RgbOf(picture.Bitmap), source), 0);

    // A TIFF offset and length of zero mean the file has no preview.
    std::vector<uint8_t> postScriptOnly = header(30, static_cast<uint32_t>(postScript.size()), 0, 0);
    postScriptOnly.insert(postScriptOnly.end(), postScript.begin(), postScript.end());
    // The refusal is checked both on the reader directly, with an empty file name, and through
    // LoadPicture. The loader must pass the read error on and not end up with a picture from some
    // other reader.
    EXPECT_THROW(TEpsReader().Read(postScriptOnly, ""), EPictureRead);
    test::WriteBytes(folder.Path("plain.eps"), postScriptOnly);
    EXPECT_THROW(LoadPicture(picture, folder.Path("plain.eps"), false, info, 0, 0), EPictureRead);
}

}  // namespace
}  // namespace lumbrisk
