/*
 * Exercises LoadPicture and SniffPicture against files written by ImageMagick's convert or by the
 * JPEG writer, checking the TPictureInfo record as well as the decoded pixels. Each test gets a
 * fresh fixture with its own temporary folder, a 9 × 5 test pattern, and an empty picture and
 * record. Tests that need another size replace Pattern before calling Convert, because Convert
 * encodes whatever Pattern holds at that moment. A load reads either the whole picture or, with
 * the preview flag and a box size, a reduced JPEG decode whose record still describes the full
 * picture; failures surface as EPictureRead.
 */
#include "imaging/picture_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "engine/jpeg_image.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

using test::TRgbPicture;

class PictureLoader : public ::testing::Test {
protected:
    // A file made by ImageMagick from the test pattern.
    std::string Convert(const std::string& name, const std::string& arguments)
    {
        // The pattern is written out again on every call, so a Pattern replaced earlier in the
        // test is the one that gets converted.
        test::WriteBytes(Folder.Path("source.ppm"), test::EncodePpm(Pattern));
        const std::string file = Folder.Path(name);
        // The arguments are glued straight onto the quoted output path, so a trailing prefix such
        // as PNG24: makes convert pick the format from the prefix rather than from the file's
        // extension. The sniffing tests rely on that mismatch, and a trailing space would detach
        // the prefix.
        EXPECT_TRUE(test::RunShell("convert '" + Folder.Path("source.ppm") + "' " + arguments + "'" + file + "'"));
        return file;
    }

    // The folder and everything in it are removed when the fixture is destroyed.
    test::TTempFolder Folder;
    TRgbPicture Pattern = test::TestPattern(9, 5);
    TPicture Picture;
    TPictureInfo Info;
};

TEST_F(PictureLoader, PngNamedJpgIsRecognisedByContent)
{
    // PNG content under a .jpg name. PNG is lossless, so the pixels must match the pattern
    // exactly.
    const std::string file = Convert("photo.jpg", "PNG24:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    EXPECT_TRUE(Info.Sniffed);
    EXPECT_EQ(Info.FormatIndex, 8);
    EXPECT_TRUE(Info.HasPicture);
    EXPECT_EQ(Info.FormatName, "Portable network graphic image");
    EXPECT_EQ(test::MaxDifference(test::RgbOf(Picture.Bitmap), Pattern), 0);
}

TEST_F(PictureLoader, ContentRecognitionCoversNamesWithoutAKnownExtension)
{
    struct Case {
        const char* name;
        const char* arguments;
        uint8_t formatIndex;
    };
    // Each name either disagrees with its content or has no extension the loader knows, so only
    // the content can give the format index.
    for (const Case& c : {Case{"a.bmp", "PNG24:", 8}, Case{"b.png", "BMP3:", 1}, Case{"c", "GIF:", 7},
                          Case{"d.xyz", "TIFF:", 3}, Case{"e.gif", "PPM:", 13}}) {
        LoadPicture(Picture, Convert(c.name, c.arguments), false, Info, 0, 0);
        EXPECT_TRUE(Info.Sniffed) << c.name;
        EXPECT_EQ(Info.FormatIndex, c.formatIndex) << c.name;
        EXPECT_EQ(Picture.Bitmap.Width(), 9) << c.name;
    }
}

TEST_F(PictureLoader, FillsTheRecordFromTheFileAndThePicture)
{
    // The 9 × 5 truecolor bitmap gives 24 bits per pixel. The raw size is 9 × 3 = 27 bytes, padded
    // to 28 per row, times 5 rows = 140.
    const std::string file = Convert("picture.bmp", "-type truecolor BMP3:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    const int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(file));
    // The extension agrees with the content, so nothing is sniffed.
    EXPECT_FALSE(Info.Sniffed);
    EXPECT_TRUE(Info.HasFileFacts);
    EXPECT_TRUE(Info.Modified.Known());
    EXPECT_EQ(Info.FileName, file);
    EXPECT_EQ(Info.FileSize, fileSize);
    EXPECT_EQ(Info.PixelWidth, 9);
    EXPECT_EQ(Info.PixelHeight, 5);
    EXPECT_EQ(Info.BitsPerPixel, 24);
    EXPECT_EQ(Info.RawSize, 28 * 5);
    EXPECT_EQ(Info.RawSize24, 28 * 5);
    // As these expectations spell out, Ratio is the raw size over the file size and Bpp is the
    // file's bits spread over the 45 pixels.
    EXPECT_FLOAT_EQ(Info.Ratio, 140.0f / fileSize);
    EXPECT_FLOAT_EQ(Info.Bpp, fileSize * 8.0f / 45);
    EXPECT_EQ(Info.FormatName, "Windows bitmap");
}

TEST_F(PictureLoader, RecordOfAnEarlierLoadDoesNotLeakIntoTheNext)
{
    // Both loads reuse the same Info. The first sets Sniffed, and the second, whose extension
    // matches its content, must clear it again.
    LoadPicture(Picture, Convert("first.jpg", "PNG24:"), false, Info, 0, 0);
    ASSERT_TRUE(Info.Sniffed);
    LoadPicture(Picture, Convert("second.png", "PNG24:"), false, Info, 0, 0);
    EXPECT_FALSE(Info.Sniffed);
}

TEST_F(PictureLoader, RawExchangeFileIsReadAndDeleted)
{
    const std::string file = Folder.Path("handover.PSKTX");
    // The expectations below tie these 16 bytes to a 2 × 1 picture with pixels 10,20,30 and
    // 40,50,60. FileSize then counts only the 6 pixel bytes, not the file's 16.
    test::WriteBytes(file, std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 10, 20, 30, 0, 40, 50, 60, 0});
    LoadPicture(Picture, file, false, Info, 0, 0);
    // A successful read deletes the file and leaves FileName empty, while Created and Modified are
    // both set and equal.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(test::RgbOf(Picture.Bitmap).Rgb, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Info.FileName, "");
    EXPECT_EQ(Info.PixelWidth, 2);
    EXPECT_EQ(Info.PixelHeight, 1);
    EXPECT_EQ(Info.FileSize, 6);
    EXPECT_EQ(Info.BitsPerPixel, 24);
    EXPECT_EQ(Info.FormatIndex, 1);
    EXPECT_EQ(Info.FormatName, "Windows Bitmap");
    EXPECT_TRUE(Info.Created.Known());
    EXPECT_EQ(Info.Created, Info.Modified);
}

TEST_F(PictureLoader, ShortRawExchangeFileIsAnErrorAndStays)
{
    const std::string file = Folder.Path("handover.psktx");
    // Every one of these byte runs must be refused, and unlike the accepted file above, a refused
    // file stays on disk.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 10, 20, 30, 0, 40}, std::vector<uint8_t>{2, 0, 0, 0},
          std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}, std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}}) {
        test::WriteBytes(file, bytes);
        EXPECT_THROW(LoadPicture(Picture, file, false, Info, 0, 0), EPictureRead) << bytes.size();
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

TEST_F(PictureLoader, UnreadableFileReportsTheReadByExtension)
{
    test::WriteBytes(Folder.Path("broken.png"), std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    struct Case {
        std::string file;
        std::string messagePart;
    };
    // missing.png does not exist, broken.png holds text under a known extension, and broken.xyz
    // gets three bytes under an unknown one. The messages must name the file, the PNG reader and
    // the extension respectively.
    for (const Case& c : {Case{Folder.Path("missing.png"), "missing.png"}, Case{Folder.Path("broken.png"), "PNG"},
                          Case{Folder.Path("broken.xyz"), ".xyz"}}) {
        if (c.file.ends_with(".xyz"))
            test::WriteBytes(c.file, std::vector<uint8_t>{1, 2, 3});
        try {
            LoadPicture(Picture, c.file, false, Info, 0, 0);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const EPictureRead& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
        }
        EXPECT_FALSE(Picture.HasGraphic());
    }
}

TEST_F(PictureLoader, AFifoOrDeviceNamedLikeAPictureIsRefusedWithoutWaiting)
{
    // A FIFO blocks a reader until some writer appears, and /dev/zero never ends. Both must
    // therefore be refused by their file type before any read starts.
    ASSERT_EQ(::mkfifo(Folder.Path("fifo.jpg").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Folder.Path("device.bmp"));
    for (const std::string& file : {Folder.Path("fifo.jpg"), Folder.Path("device.bmp")}) {
        try {
            LoadPicture(Picture, file, false, Info, 0, 0);
            ADD_FAILURE() << file << " loaded";
        } catch (const EPictureRead& error) {
            EXPECT_EQ(std::string(error.what()), file + " is not a regular file");
        }
        // Sniffing refuses them the same way and returns no value.
        EXPECT_FALSE(SniffPicture(file).has_value()) << file;
    }
}

TEST_F(PictureLoader, SniffingANamedFile)
{
    EXPECT_FALSE(SniffPicture(Folder.Path("missing.bmp")).has_value());
    // A .dat name gives no hint, so the reader can only come from the content.
    const auto picture = SniffPicture(Convert("picture.dat", "GIF:"));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Reader->FormatIndex(), 7);
}

TEST_F(PictureLoader, JpegReadsByExtensionCloseToAnIndependentDecoder)
{
    const std::string file = Convert("photo.jpg", "-quality 95 JPEG:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    EXPECT_FALSE(Info.Sniffed);
    EXPECT_EQ(Info.FormatIndex, 2);
    EXPECT_EQ(Info.BitsPerPixel, 24);
    // JPEG is lossy, so the pixels are compared with ImageMagick's own decode of the same file,
    // allowing a difference of one per channel.
    EXPECT_LE(test::MaxDifference(test::RgbOf(Picture.Bitmap), test::DecodeWithImageMagick(file)), 1);
}

TEST_F(PictureLoader, JpegNamedBmpLoadsAsJpeg)
{
    LoadPicture(Picture, Convert("picture.bmp", "JPEG:"), false, Info, 0, 0);
    EXPECT_TRUE(Info.Sniffed);
    EXPECT_EQ(Info.FormatIndex, 2);
    EXPECT_EQ(Picture.Bitmap.Width(), 9);
}

TEST_F(PictureLoader, GreyscaleJpegCountsEightBitsPerPixel)
{
    Pattern = test::TestPattern(100, 100);
    const std::string file = Convert("grey.jpg", "-colorspace Gray -type Grayscale JPEG:");
    LoadPicture(Picture, file, false, Info, 0, 0);
    EXPECT_EQ(Info.BitsPerPixel, 8);
    // For 100 × 100 the record gives 10000 bytes at 8 bits and 30000 as if the picture were
    // 24-bit, yet the loaded bitmap is 24-bit.
    EXPECT_EQ(Info.RawSize, 10000);
    EXPECT_EQ(Info.RawSize24, 30000);
    const auto fileSize = static_cast<float>(std::filesystem::file_size(file));
    EXPECT_FLOAT_EQ(Info.Ratio, 10000 / fileSize);
    EXPECT_FLOAT_EQ(Info.Ratio24, 30000 / fileSize);
    EXPECT_FLOAT_EQ(Info.Bpp, fileSize * 8 / 10000);
    EXPECT_EQ(Picture.Bitmap.PixelFormat(), TPixelFormat::pf24bit);
}

TEST_F(PictureLoader, DamagedJpegIsAnError)
{
    std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x03, 0x01};
    test::WriteBytes(Folder.Path("cut.jpg"), bytes);
    EXPECT_THROW(LoadPicture(Picture, Folder.Path("cut.jpg"), false, Info, 0, 0), EPictureRead);
}

TEST_F(PictureLoader, JpegPreviewIsDecodedAtTheScaleThatFitsTheBox)
{
    Pattern = test::TestPattern(400, 300);
    const std::string file = Convert("big.jpg", "JPEG:");
    // With the preview flag and a 100 × 100 box, the picture is decoded at scale 4: 400 / 4 = 100
    // wide and 300 / 4 = 75 high.
    LoadPicture(Picture, file, true, Info, 100, 100);
    EXPECT_EQ(Info.DecodeScale, 4);
    EXPECT_EQ(Picture.Bitmap.Width(), 100);
    EXPECT_EQ(Info.PixelWidth, 400);  // the record keeps the picture's own size
    EXPECT_EQ(Info.FormatName, "JPEG Image File");
}

TEST_F(PictureLoader, JpegPreviewRecordHoldsTheFullReadFacts)
{
    Pattern = test::TestPattern(400, 300);
    // Each preview record must equal the record of a full load of the same file in every field
    // checked, for colour and greyscale alike.
    for (const std::string& arguments : {std::string("JPEG:"), std::string("-colorspace Gray -type Grayscale JPEG:")}) {
        const std::string file = Convert("facts.jpg", arguments);
        TPictureInfo full;
        LoadPicture(Picture, file, false, full, 0, 0);
        LoadPicture(Picture, file, true, Info, 100, 100);
        EXPECT_EQ(Picture.Bitmap.Width(), 100) << arguments;
        EXPECT_EQ(Info.DecodeScale, 4) << arguments;
        full.DecodeScale = Info.DecodeScale;
        EXPECT_EQ(Info.PixelWidth, full.PixelWidth) << arguments;
        EXPECT_EQ(Info.PixelHeight, full.PixelHeight) << arguments;
        EXPECT_EQ(Info.BitsPerPixel, full.BitsPerPixel) << arguments;
        EXPECT_EQ(Info.RawSize, full.RawSize) << arguments;
        EXPECT_EQ(Info.FileSize, full.FileSize) << arguments;
        EXPECT_FLOAT_EQ(Info.Ratio, full.Ratio) << arguments;
        EXPECT_FLOAT_EQ(Info.Bpp, full.Bpp) << arguments;
        EXPECT_EQ(Info.FormatIndex, full.FormatIndex) << arguments;
        EXPECT_EQ(Info.FormatName, full.FormatName) << arguments;
        EXPECT_EQ(Info.Modified, full.Modified) << arguments;
        EXPECT_FALSE(Info.Sniffed) << arguments;
    }
}

TEST_F(PictureLoader, PreviewOfAPngNamedJpgIsRecognisedByContent)
{
    LoadPicture(Picture, Convert("really-png.jpg", "PNG:"), true, Info, 100, 100);
    EXPECT_TRUE(Info.Sniffed);
    EXPECT_EQ(Info.FormatName, "Portable network graphic image");
    EXPECT_EQ(Picture.Bitmap.Width(), 9);
}

TEST_F(PictureLoader, JpegWithExifIsNamedSo)
{
    TBitmap bitmap(16, 16);
    TJPEGImage document;
    document.AssignBitmap(bitmap);
    document.Metadata()[1] = std::string("Exif\0\0II*\0\x08\0\0\0\0\0", 16);
    document.ChangeSettings()->Profile().KeepJPEGDataMask |= 2;
    test::WriteBytes(Folder.Path("exif.jpg"), document.SaveToBytes());
    // The 16 × 16 picture already fits the 500 × 500 box, so it is not reduced. Only the preview
    // names the EXIF variant; the full load that follows reports plain JPEG.
    LoadPicture(Picture, Folder.Path("exif.jpg"), true, Info, 500, 500);
    EXPECT_EQ(Info.FormatName, "JPEG/EXIF compliant");
    EXPECT_EQ(Info.DecodeScale, 1);
    LoadPicture(Picture, Folder.Path("exif.jpg"), false, Info, 500, 500);
    EXPECT_EQ(Info.FormatName, "JPEG Image File");
}

TEST_F(PictureLoader, PreviewNamesExifByTheFirstApp1Segment)
{
    struct Case {
        std::string app1;
        const char* formatName;
    };
    // The 10-byte and 8-byte cases count as EXIF and the 4-byte one does not, so the length needed
    // lies between 5 and 8.
    for (const Case& c : {Case{std::string("EXIF\0\0MM\0*", 10), "JPEG/EXIF compliant"},  // any letter case
                          Case{std::string("eXiF\0\0II", 8), "JPEG/EXIF compliant"},
                          Case{"Exif", "JPEG Image File"},  // too short for EXIF
                          Case{"http://ns.adobe.com/xap/1.0/", "JPEG Image File"}, Case{"", "JPEG Image File"}}) {
        TJPEGImage document;
        document.AssignBitmap(TBitmap(16, 16));
        document.Metadata()[1] = c.app1;
        document.ChangeSettings()->Profile().KeepJPEGDataMask |= 2;
        test::WriteBytes(Folder.Path("app1.jpg"), document.SaveToBytes());
        LoadPicture(Picture, Folder.Path("app1.jpg"), true, Info, 500, 500);
        EXPECT_EQ(Info.FormatName, c.formatName) << c.app1;
    }
}

TEST_F(PictureLoader, GreyscaleJpegPreviewIsScaledTo24Bits)
{
    Pattern = test::TestPattern(160, 80);
    const std::string file = Convert("grey.jpg", "-colorspace Gray -type Grayscale JPEG:");
    // In a 60 × 60 box the scale is 2, giving 80 × 40, even though 160 / 4 = 40 would also fit.
    // The record keeps 8 bits while the bitmap is 24-bit.
    LoadPicture(Picture, file, true, Info, 60, 60);
    EXPECT_EQ(Info.DecodeScale, 2);
    EXPECT_EQ(Picture.Bitmap.Width(), 80);
    EXPECT_EQ(Picture.Bitmap.Height(), 40);
    EXPECT_EQ(Picture.Bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Info.BitsPerPixel, 8);
}

}  // namespace
}  // namespace lumbrisk
