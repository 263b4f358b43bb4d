/*
 * BuildPictureInfoTexts turns a TPictureInfo and a set of option bits into display lines, each
 * with a caption, a value and an Enabled flag. The options switch the size between bytes and
 * kilobytes, add a download time, and show the ratio as bits per pixel. The tests trace the unit
 * and precision rules, the cut-off below which a ratio is not shown, and when a second ratio
 * against true colour appears. They also check that facts which are not known give disabled, empty
 * lines, and that FillPictureInfo output feeds straight into the builder.
 */
#include "imaging/picture_info_texts.h"

#include <gtest/gtest.h>

#include "imaging/formats/bmp_reader.h"
#include "imaging/formats/gif_reader.h"

namespace lumbrisk {
namespace {

// Marks both the file facts and the picture facts as known, so each test varies only the fields it
// is checking.
TPictureInfo PictureOfSize(int64_t fileSize)
{
    TPictureInfo info;
    info.SetFileName("/photos/holiday/beach.jpg");
    info.FileSize = fileSize;
    info.HasFileFacts = true;
    info.HasPicture = true;
    info.PixelWidth = 100;
    info.PixelHeight = 100;
    info.Ratio = info.Ratio24 = 4.0f;
    return info;
}

TEST(PictureInfoTexts, FileSizeUnitsAndDownloadTimes)
{
    struct Case {
        int64_t fileSize;
        int32_t options;
        const char* caption;
        const char* value;
    };
    // The slow time uses 3500 bytes per second and the fast time 7000: 7000 bytes take 2.00 or
    // 1.00 seconds, 35000 take 10.00, and 100 take 0.0286, shown as 0.03. Kilobytes are units of
    // 1024, so 35000 bytes shows as 34.2.
    const Case cases[] = {
        {2048, 0, "File Size (bytes):", "2048"},
        {2048, kSizeInKBytesOption, "File Size (Kbytes):", "2.00"},
        {7000, kDownloadTimeSlowOption, "File Size (bytes, sec):", "7000 (2.00)"},
        {7000, kDownloadTimeFastOption, "File Size (bytes, sec):", "7000 (1.00)"},
        // 56 Kbit wins when both bits are set.
        {7000, kDownloadTimeSlowOption | kDownloadTimeFastOption, "File Size (bytes, sec):", "7000 (1.00)"},
        {35000, kSizeInKBytesOption | kDownloadTimeSlowOption, "File Size (Kbytes, sec):", "34.2 (10.00)"},
        {100, kDownloadTimeSlowOption, "File Size (bytes, sec):", "100 (0.03)"},
    };
    for (const Case& c : cases) {
        const TPictureInfoTexts texts = BuildPictureInfoTexts(PictureOfSize(c.fileSize), c.options);
        EXPECT_EQ(texts.FileSize.Caption, c.caption) << c.fileSize << " " << c.options;
        EXPECT_EQ(texts.FileSize.Value, c.value) << c.fileSize << " " << c.options;
        EXPECT_TRUE(texts.FileSize.Enabled);
    }
}

TEST(PictureInfoTexts, RatioAndBitsPerPixel)
{
    struct Case {
        float ratio, ratio24, bpp;
        int32_t options;
        const char* caption;
        const char* value;
        bool enabled;
    };
    // The ratio is shown with one decimal, and the true-colour ratio follows in parentheses only
    // when it differs. Bits per pixel keep three significant digits: 9.994 shows as 9.99 and 12.34
    // as 12.3. The line is disabled whenever Ratio is 1.1 or less, even in bits-per-pixel mode.
    const Case cases[] = {
        {4.0f, 4.0f, 6.0f, 0, "Compression Ratio:", "1 : 4.0", true},
        {4.0f, 12.0f, 2.0f, 0, "Compression Ratio:", "1 : 4.0 (12.0)", true},
        {1.2f, 1.2f, 20.0f, 0, "Compression Ratio:", "1 : 1.2", true},
        // Nothing worth showing at 1.1 or less, in either unit.
        {1.1f, 3.3f, 21.8f, 0, "Compression Ratio:", "", false},
        {0.9f, 0.9f, 26.0f, kRatioAsBppOption, "Compression Ratio (bpp):", "", false},
        {4.0f, 12.0f, 2.0f, kRatioAsBppOption, "Compression Ratio (bpp):", "2.00", true},
        {2.5f, 2.5f, 9.994f, kRatioAsBppOption, "Compression Ratio (bpp):", "9.99", true},
        {2.4f, 2.4f, 10.0f, kRatioAsBppOption, "Compression Ratio (bpp):", "10.0", true},
        {2.0f, 2.0f, 12.34f, kRatioAsBppOption, "Compression Ratio (bpp):", "12.3", true},
    };
    for (const Case& c : cases) {
        TPictureInfo info = PictureOfSize(5000);
        info.Ratio = c.ratio;
        info.Ratio24 = c.ratio24;
        info.Bpp = c.bpp;
        const TPictureInfoTexts texts = BuildPictureInfoTexts(info, c.options);
        EXPECT_EQ(texts.Ratio.Caption, c.caption) << c.ratio << " " << c.bpp;
        EXPECT_EQ(texts.Ratio.Value, c.value) << c.ratio << " " << c.bpp;
        EXPECT_EQ(texts.Ratio.Enabled, c.enabled) << c.ratio << " " << c.bpp;
    }
}

// The ratio against true colour appears only for pictures stored at fewer than 24 bits.
TEST(PictureInfoTexts, TrueColourBitmapShowsOneRatioPaletteGifTwo)
{
    const TBmpReader bmp;
    const TGifReader gif;
    struct Case {
        const TPictureReader* reader;
        int32_t bits;
        const char* ratio;
        const char* pixelFormat;
    };
    // An 80 x 50 picture takes 12000 bytes at 24 bits, or 6.0 times the 2000-byte file. At 8 bits
    // it takes 4000 bytes, giving 2.0, with the true-colour 6.0 added in parentheses.
    for (const Case& c : {Case{&bmp, 24, "1 : 6.0", "24 bits"}, Case{&gif, 8, "1 : 2.0 (6.0)", "8 bits"}}) {
        const TPicture picture{TBitmap(80, 50), c.reader, c.bits};
        TPictureInfo info;
        info.FileSize = 2000;
        info.HasFileFacts = true;
        FillPictureInfo(picture, info);
        const TPictureInfoTexts texts = BuildPictureInfoTexts(info, 0);
        EXPECT_EQ(texts.Ratio.Value, c.ratio) << c.bits;
        EXPECT_EQ(texts.PixelFormat.Value, c.pixelFormat);
        EXPECT_EQ(texts.Width.Value, "80");
        EXPECT_EQ(texts.Height.Value, "50");
    }
}

TEST(PictureInfoTexts, UnknownFactsLeaveTheirLinesDisabled)
{
    TPictureInfo info;
    info.SetFileName("/notes/readme.txt");
    info.FileSize = 12;
    info.HasFileFacts = true;
    // The fields are year, month, day, hour, minute and second, and they are shown zero-padded.
    info.Modified = {2024, 3, 9, 7, 5, 1};
    const TPictureInfoTexts texts = BuildPictureInfoTexts(info, 0);
    // Only the last component of the path is shown.
    EXPECT_EQ(texts.FileName.Value, "readme.txt");
    EXPECT_EQ(texts.FileSize.Value, "12");
    EXPECT_EQ(texts.Modified.Value, "2024-03-09 07:05:01");
    for (const TInfoLine* line :
         {&texts.Ratio, &texts.Width, &texts.Height, &texts.PixelFormat, &texts.FormatName, &texts.Created}) {
        EXPECT_FALSE(line->Enabled) << line->Caption;
        EXPECT_EQ(line->Value, "") << line->Caption;
    }

    TPictureInfo nameOnly;
    nameOnly.SetFileName("/gone/file.jpg");
    // When HasFileFacts is not set, even the size line is disabled.
    EXPECT_FALSE(BuildPictureInfoTexts(nameOnly, 0).FileSize.Enabled);
}

}  // namespace
}  // namespace lumbrisk
