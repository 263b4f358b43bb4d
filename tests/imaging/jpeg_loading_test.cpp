// JPEG files through the picture loader: by extension, by content under another name, and
// the information record of a greyscale picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/picture_loader.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

// Each test writes the pattern as a PPM and has ImageMagick's convert produce the file it loads.
class JpegLoading : public ::testing::Test {
protected:
    std::string Convert(const std::string& name, const std::string& arguments)
    {
        test::WriteBytes(Folder.Path("source.ppm"), test::EncodePpm(Pattern));
        const std::string file = Folder.Path(name);
        // The arguments end in a format prefix such as "JPEG:" placed directly before the quoted
        // name, which forces the output format whatever the extension. EXPECT lets the test go on
        // and fail later at loading.
        EXPECT_TRUE(test::RunShell("convert '" + Folder.Path("source.ppm") + "' " + arguments + "'" + file + "'"));
        return file;
    }

    test::TTempFolder Folder;
    // Tests may replace the pattern before calling Convert.
    test::TRgbPicture Pattern = test::TestPattern(24, 16);
    TPicture Picture;
    TPictureInfo Info;
};

TEST_F(JpegLoading, ReadsByExtensionCloseToAnIndependentDecoder)
{
    const std::string file = Convert("photo.jpg", "-quality 95 JPEG:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    // The format is chosen from the .jpg extension, so no content sniffing is reported.
    EXPECT_FALSE(Info.Sniffed);
    EXPECT_EQ(Info.FormatIndex, 2);
    EXPECT_EQ(Info.BitsPerPixel, 24);
    // Each channel may differ by at most 1 from ImageMagick's own decoding.
    EXPECT_LE(test::MaxDifference(test::RgbOf(Picture.Bitmap), test::DecodeWithImageMagick(file)), 1);
}

TEST_F(JpegLoading, AJpegNamedBmpLoadsAsJpeg)
{
    LoadPicture(Picture, Convert("picture.bmp", "JPEG:"), false, Info, 0, 0);
    // The content is recognised despite the .bmp name, and the format index matches that of a
    // .jpg.
    EXPECT_TRUE(Info.Sniffed);
    EXPECT_EQ(Info.FormatIndex, 2);
    EXPECT_EQ(Picture.Bitmap.Width(), 24);
}

TEST_F(JpegLoading, GreyscaleJpegCountsEightBitsPerPixel)
{
    Pattern = test::TestPattern(100, 100);
    const std::string file = Convert("grey.jpg", "-colorspace Gray -type Grayscale JPEG:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    EXPECT_EQ(Info.BitsPerPixel, 8);
    // The 100 × 100 picture is one byte per pixel raw and three bytes in 24-bit.
    EXPECT_EQ(Info.RawSize, 10000);
    EXPECT_EQ(Info.RawSize24, 30000);
    const auto fileSize = static_cast<float>(std::filesystem::file_size(file));
    // The ratios divide the raw sizes by the file size, and Bpp is the file's bits per pixel.
    EXPECT_FLOAT_EQ(Info.Ratio, 10000 / fileSize);
    EXPECT_FLOAT_EQ(Info.Ratio24, 30000 / fileSize);
    EXPECT_FLOAT_EQ(Info.Bpp, fileSize * 8 / 10000);
    // Even a greyscale source is held as a 24-bit bitmap.
    EXPECT_EQ(Picture.Bitmap.PixelFormat(), TPixelFormat::pf24bit);
}

TEST_F(JpegLoading, DamagedJpegIsAnError)
{
    // An SOI marker and then a frame header cut off after its length field.
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01};
    test::WriteBytes(Folder.Path("cut.jpg"), bytes);
    EXPECT_THROW(LoadPicture(Picture, Folder.Path("cut.jpg"), false, Info, 0, 0), EPictureRead);
}

}  // namespace
}  // namespace lumbrisk
