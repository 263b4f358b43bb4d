/*
 * Checks how picture facts are derived. FillPictureInfo takes a decoded TPicture and a
 * TPictureInfo that may already hold file facts. It fills in the format, depth, padded raw sizes
 * and the ratios against the file size, and it computes no ratios when the file size is zero and
 * no picture facts when there is no reader. The reader class table is checked in both directions
 * and against every registered reader. Truncation of the text fields and reading of the file size
 * and time from disk are checked as well.
 */
#include "imaging/picture_info.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "imaging/formats/png_reader.h"
#include "imaging/formats/reader_registry.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

TEST(PictureInfo, RawSizeRowsArePaddedToFourBytes)
{
    struct Case {
        int64_t width, height;
        int32_t bits;
        int64_t size;
    };
    // Each row is rounded up to four bytes. For example, 33 pixels at 1 bit are 5 bytes, padded to
    // 8, which gives 16 for two rows. 5 pixels at 4 bits are 3 bytes, padded to 4, which gives 8.
    // A width of zero gives 0.
    for (const Case& c : {Case{100, 100, 8, 10000}, Case{100, 100, 24, 30000}, Case{1, 1, 1, 4}, Case{33, 2, 1, 16},
                          Case{3, 1, 24, 12}, Case{5, 2, 4, 8}, Case{2, 3, 48, 36}, Case{0, 5, 24, 0}})
        EXPECT_EQ(RawSizeFor(c.width, c.height, c.bits), c.size) << c.width << "x" << c.height << "@" << c.bits;
}

TEST(PictureInfo, GreyscalePictureOfTwoAndAHalfKilobytes)
{
    // The fields are the bitmap, the reader and the stored bits per pixel.
    TPicture picture{TBitmap(100, 100), nullptr, 8};
    const TPngReader reader;
    picture.Reader = &reader;
    TPictureInfo info;
    info.FileSize = 2500;
    FillPictureInfo(picture, info);
    EXPECT_TRUE(info.HasPicture);
    EXPECT_EQ(info.FormatIndex, 8);
    EXPECT_EQ(info.BitsPerPixel, 8);
    // 100 x 100 at 8 bits gives 10000 raw bytes, and 30000 at 24 bits. The ratios against the
    // 2500-byte file are 4 and 12, and 2500*8/10000 gives 2 bits per pixel.
    EXPECT_EQ(info.RawSize, 10000);
    EXPECT_EQ(info.RawSize24, 30000);
    EXPECT_FLOAT_EQ(info.Ratio, 4.0f);
    EXPECT_FLOAT_EQ(info.Ratio24, 12.0f);
    EXPECT_FLOAT_EQ(info.Bpp, 2.0f);
}

TEST(PictureInfo, NoFileSizeLeavesTheRatiosUnset)
{
    const TPngReader reader;
    TPicture picture{TBitmap(4, 4), &reader, 24};
    TPictureInfo info;
    FillPictureInfo(picture, info);
    // With a file size of zero, the ratios stay 0 and are not computed.
    EXPECT_EQ(info.Ratio, 0.0f);
    EXPECT_EQ(info.Ratio24, 0.0f);
    EXPECT_EQ(info.Bpp, 0.0f);
    EXPECT_EQ(info.RawSize, 48);
}

TEST(PictureInfo, WithoutAReaderOnlyTheFileFactsStay)
{
    // Without a reader, no picture facts are filled in, but the file facts set beforehand survive.
    TPicture picture{TBitmap(4, 4), nullptr, 24};
    TPictureInfo info;
    info.FileSize = 77;
    info.HasFileFacts = true;
    FillPictureInfo(picture, info);
    EXPECT_EQ(info.FormatIndex, 0);
    EXPECT_FALSE(info.HasPicture);
    EXPECT_EQ(info.PixelWidth, 0);
    EXPECT_EQ(info.FileSize, 77);
}

TEST(PictureInfo, GifDepthIsCappedAtEight)
{
    // For format 7 (GIF) the depth is capped at 8. Every other format keeps its depth unchanged.
    EXPECT_EQ(RecordBitsPerPixel(7, 24), 8);
    EXPECT_EQ(RecordBitsPerPixel(7, 4), 4);
    EXPECT_EQ(RecordBitsPerPixel(8, 24), 24);
    EXPECT_EQ(RecordBitsPerPixel(1, 32), 32);
}

TEST(PictureInfo, ClassTableFindsTheFirstEqualName)
{
    const char* names[] = {"TBitmap",     "TJPEGImage",    "TTIFFGraphic", "TEPSGraphic",
                           "TPCXGraphic", "TPSDGraphic",   "TGIFGraphic",  "TPNGGraphic",
                           "TPCDGraphic", "TTargaGraphic", "TPSPGraphic",  "TCUTGraphic",
                           "TPPMGraphic", "TSGIGraphic",   "TRLAGraphic",  "TAutodeskGraphic"};
    // Each format index is its position in the table plus one, and the lookup works in both
    // directions.
    for (uint8_t index = 1; index <= 16; ++index) {
        EXPECT_EQ(FormatIndexOfClass(names[index - 1]), index);
        EXPECT_EQ(ReaderClassName(index), names[index - 1]);
    }
    // Unknown or empty names map to 0, and an index past the 16 entries gives an empty name.
    EXPECT_EQ(FormatIndexOfClass("TMetafile"), 0);
    EXPECT_EQ(FormatIndexOfClass(""), 0);
    EXPECT_EQ(ReaderClassName(17), "");
}

TEST(PictureInfo, EveryRegisteredReaderAgreesWithTheClassTable)
{
    uint8_t previous = 0;
    for (const TPictureReader* reader : PictureReaders()) {
        // The registry must list readers in strictly increasing format index.
        EXPECT_GT(reader->FormatIndex(), previous) << "table order";
        previous = reader->FormatIndex();
        EXPECT_EQ(FormatIndexOfClass(reader->ClassName()), reader->FormatIndex()) << reader->ClassName();
        EXPECT_LE(reader->FormatName().size(), kMaxFormatNameLength) << reader->ClassName();
        EXPECT_FALSE(reader->Extensions().empty()) << reader->ClassName();
    }
}

TEST(PictureInfo, TextFieldsAreCutToTheirLength)
{
    TPictureInfo info;
    info.SetFormatName(std::string(60, 'x'));
    EXPECT_EQ(info.FormatName.size(), 41u);
    info.SetFileName(std::string(300, 'y'));
    EXPECT_EQ(info.FileName.size(), 255u);
    // Two-byte characters are never split.
    std::string accented;
    for (int index = 0; index < 30; ++index)
        accented += "\xC3\xA9";
    // 30 two-byte characters make 60 bytes. A cut at 41 bytes would split the 21st character, so
    // it falls back to 40.
    EXPECT_EQ(TruncateText(accented, 41).size(), 40u);
}

TEST(PictureInfo, FileFactsComeFromTheFile)
{
    test::TTempFolder folder;
    const std::string file = folder.Path("facts.bin");
    test::WriteBytes(file, std::vector<uint8_t>(1234, 7));
    // Both the access and modification times are set to the same fixed second.
    const timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    TPictureInfo info;
    info.FileName = file;
    ReadFileFacts(info);
    EXPECT_TRUE(info.HasFileFacts);
    EXPECT_EQ(info.FileSize, 1234);
    // The expected time also goes through ToLocalTime, so the test holds in any time zone.
    EXPECT_EQ(info.Modified, ToLocalTime(1600000000));

    TPictureInfo missing;
    missing.FileName = folder.Path("missing.bin");
    ReadFileFacts(missing);
    EXPECT_FALSE(missing.HasFileFacts);
    // A missing file leaves the file facts unknown, with size 0 and no modification time.
    EXPECT_EQ(missing.FileSize, 0);
    EXPECT_FALSE(missing.Modified.Known());
}

TEST(PictureInfo, LocalTimeKeepsSeconds)
{
    const TLocalTime time = ToLocalTime(1600000000);
    // This year bound holds in every time zone.
    EXPECT_GE(time.Year, 2020);
    EXPECT_EQ(time.Second, 1600000000 % 60);  // time zones shift by whole minutes
}

}  // namespace
}  // namespace lumbrisk
