/*
 * Checks profile files. SaveProfileFile and FormatProfileText write CRLF text made of section
 * headings and Key=value lines. LoadProfileFile and ParseProfileText read keys in any case and in
 * any section, clamp values, upgrade older versions, and start from a given profile. The fixture
 * gives each test its own temporary folder. A load that fails throws EProfileFile and leaves the
 * document as it was; files that are too large, or are not regular files, are refused before they
 * are read.
 */
#include "engine/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "engine/jpeg_image.h"

namespace lumbrisk {
namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test's name, so parallel test processes and
        // the tests of one run never share files. TearDown removes the folder with everything in
        // it.
        Folder =
            std::filesystem::temp_directory_path() / ("profile_file_test_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (Folder / name).string();
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Copies the document's current profile out through GetProfile.
    static TJPEGProfile ProfileOf(const TJPEGImage& document)
    {
        TJPEGProfile profile;
        document.GetProfile(profile);
        return profile;
    }

    std::filesystem::path Folder;
};

TEST_F(ProfileFileTest, DefaultDocumentIsWrittenLineForLine)
{
    TJPEGImage document;
    const std::string path = (Folder / "default.vxp").string();
    // The whole file is compared, so any change of key, order, default or line end shows up.
    SaveProfileFile(document, path);
    const std::string expected =
        "[ Quorvane Lumbrisk ]\r\n[ Compression Profile ]\r\n\r\nVersion=7\r\n[ Main ]\r\n\r\n"
        "MatchMask=2080639\r\nManualSet=0\r\nKeepJPEGDataMask=65536\r\nCompressionMode=0\r\n"
        "LumCompressionLevel=51\r\nChromCompressionLevel=51\r\n"
        "QualityEqualizerBand1=0\r\nQualityEqualizerBand2=0\r\nQualityEqualizerBand3=0\r\n"
        "QualityEqualizerBand4=0\r\nQualityEqualizerBand5=0\r\n"
        "ActiveFilter=0\r\nFilterValue=0\r\nFilterRadius=5\r\nGrayscale=0\r\nProgressiveEncoding=0\r\n"
        "Precision=0\r\nRestartInterval=0\r\nEqualizerFullControl=0\r\n"
        "\r\n[ Resampling ]\r\n\r\n"
        "ResamplingPurpose=0\r\nResamplingWidth=0\r\nResamplingHeight=0\r\nResamplingWUnits=0\r\n"
        "ResamplingHUnits=0\r\nResamplingMethod=0\r\nResamplingFidLevel=0\r\n"
        "ResolutionHorzDPI=96\r\nResolutionVertDPI=96\r\n"
        "DoAutoRotate=0\r\nNumOverlays=0\r\nNumModifiers=0\r\n"
        "\r\n[ Selections ]\r\n\r\nNumSelUnits=0\r\n";
    EXPECT_EQ(Read(path), expected);
}

TEST_F(ProfileFileTest, FileWithOneLevelKeepsTheRestAtItsDefaults)
{
    TJPEGImage document;
    document.ChangeSettings()->SetDensity(1, 300, 96);
    document.ChangeSettings()->Profile().QualityEqualizerBand[1] = 9;
    document.ChangeSettings()->Profile().KeepJPEGDataMask = 7;
    // A file of one line and no version. Level 80 reads as quality 21, just as the default quality
    // 50 is written as level 51.
    LoadProfileFile(document, Write("level.vxp", "LumCompressionLevel=80"));
    EXPECT_EQ(document.Settings().Profile().LumQuality, 21);
    EXPECT_EQ(document.Settings().Profile().ChromQuality, 50);
    EXPECT_EQ(document.Settings().Profile().CompressionMode, 0);
    // Not every field the file omits keeps the document's value: the equalizer bands and the
    // radius are reset and auto-rotate is set. KeepJPEGDataMask and the density stay as the
    // document had them, and the name is the file name without its extension.
    EXPECT_EQ(document.Settings().Profile().QualityEqualizerBand, (TEqualizerBands{}));
    EXPECT_EQ(document.Settings().Profile().FilterRadius, 3);
    EXPECT_EQ(document.Settings().Profile().MatchMask, 2080639u | 0x1F8100u);  // upgraded from version 3
    EXPECT_EQ(document.Settings().Profile().KeepJPEGDataMask, 7u);
    EXPECT_EQ(document.Settings().XDensity(), 300);
    EXPECT_EQ(document.Settings().Profile().ProfileName, "level");
    EXPECT_TRUE(document.Settings().Profile().DoAutoRotate);
}

TEST_F(ProfileFileTest, RatioAndOverlayTextAndCommentFormats)
{
    TJPEGProfile profile = ProfileOf(TJPEGImage{});
    profile.ComprRatio = 12.5f;
    profile.NumOverlays = 1;
    profile.Overlays[0].OverlayText = "first\r\nsecond";
    // The comment starts with spaces and a control byte and ends with a space after CRLF.
    // Formatting trims these, so the CRLF inside puts TargetFileSize=77 on a line of its own.
    profile.Comments = "  \x01line one\r\nTargetFileSize=77\r\n ";
    const std::string text = FormatProfileText(profile);
    // The ratio is written times a thousand, so 12.5 becomes 12500. Line breaks in overlay text
    // are written as *CRLF*.
    EXPECT_NE(text.find("\r\nComprRatio=12500\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nOverlayText1=first*CRLF*second\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nComments=line one\r\nTargetFileSize=77\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n[ Overlays ]\r\n\r\nNumOverlays=1\r\n"), std::string::npos);

    const TJPEGProfile back = ParseProfileText(text, ProfileOf(TJPEGImage{}), "p");
    EXPECT_FLOAT_EQ(back.ComprRatio, 12.5f);
    EXPECT_EQ(back.Overlays[0].OverlayText, "first\r\nsecond");
    // Only the first line comes back as Comments.
    EXPECT_EQ(back.Comments, "line one");
    EXPECT_EQ(back.TargetFileSize, 77);  // a later comment line read as a key
}

TEST_F(ProfileFileTest, KeysAreFoundInAnyCaseAndSection)
{
    const std::string text = "[ Selections ]\r\nchromcompressionlevel=11\r\n[ Main ]\r\nCHROMCOMPRESSIONLEVEL=99\r\n"
                             "not a key line\r\nactivefilter=9\r\nfilterradius=0\r\nQualityEqualizerBand2=-80\r\n";
    // Keys are matched in any case and any section. Level 11 reads as quality 90 and the later 99
    // is ignored, the line without '=' is passed over, radius 0 is read as 1 and band −80 as −50.
    const TJPEGProfile profile = ParseProfileText(text, ProfileOf(TJPEGImage{}), "p");
    EXPECT_EQ(profile.ChromQuality, 90);  // first line wins
    EXPECT_EQ(profile.ActiveFilter, 5);   // clamped
    EXPECT_EQ(profile.FilterRadius, 1);
    EXPECT_EQ(profile.QualityEqualizerBand[1], -50);
}

TEST_F(ProfileFileTest, VersionFourResizeBecomesAModifier)
{
    // A version 4 file with a resampling size gains one resize modifier. The MatchMask bits under
    // 0x1F8100 become 0x1F0100, plus the default's 0x8000 bit.
    const std::string text = "Version=4\r\nResamplingWidth=640\r\nResamplingHeight=480\r\n";
    const TJPEGProfile profile = ParseProfileText(text, ProfileOf(TJPEGImage{}), "p");
    EXPECT_EQ(profile.NumModifiers, 1);
    EXPECT_EQ(profile.Modifiers[0].ModifyType, mtResize);
    EXPECT_EQ(profile.MatchMask & 0x1F8100u, 0x1F0100u | (2080639u & 0x8000u));

    // In version 5, modify type 4 is read as 5 while 3 stays 3.
    const std::string version5 = "Version=5\r\nNumModifiers=2\r\nModifyType1=4\r\nModifyType2=3\r\n";
    const TJPEGProfile upgraded = ParseProfileText(version5, ProfileOf(TJPEGImage{}), "p");
    EXPECT_EQ(upgraded.Modifiers[0].ModifyType, 5);
    EXPECT_EQ(upgraded.Modifiers[1].ModifyType, 3);
}

TEST_F(ProfileFileTest, ABadNumberLeavesTheDocumentUnchanged)
{
    TJPEGImage document;
    // The first line is valid and the second is not a number. The load throws, and neither
    // LumQuality nor the name changes.
    const std::string path = Write("bad.vxp", "LumCompressionLevel=10\r\nChromCompressionLevel=12abc\r\n");
    EXPECT_THROW(LoadProfileFile(document, path), EProfileFile);
    EXPECT_EQ(document.Settings().Profile().LumQuality, 50);
    EXPECT_EQ(document.Settings().Profile().ProfileName, "");
    // A missing file, and a save into a folder that does not exist, throw the same exception type.
    EXPECT_THROW(LoadProfileFile(document, (Folder / "missing.vxp").string()), EProfileFile);
    EXPECT_THROW(SaveProfileFile(document, (Folder / "no" / "such" / "folder.vxp").string()), EProfileFile);
}

// A file far larger than any profile is refused by its size, before it is read: a sparse file
// of a gigabyte would otherwise cost its size in memory and minutes of parsing.
TEST_F(ProfileFileTest, AFileLargerThanAnyProfileIsRefusedUnread)
{
    const std::string path = Write("huge.vxp", "LumCompressionLevel=80\r\n");
    // One byte over the limit, and then a gigabyte: resize_file pads the one-line file with zero
    // bytes. The error must say "too large" and name the path.
    for (const uint64_t size : {kMaximumProfileFileSize + 1, uint64_t{1} << 30}) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(path, size);
        TJPEGImage document;
        try {
            LoadProfileFile(document, path);
            ADD_FAILURE() << "a file of " << size << " bytes was read as a profile";
        } catch (const EProfileFile& error) {
            EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_EQ(document.Settings().Profile().LumQuality, 50);
    }
    // A file of exactly the limit is still read. Its first line sets quality 21, and the zero
    // bytes after it do not fail the load.
    std::filesystem::resize_file(path, kMaximumProfileFileSize);
    TJPEGImage document;
    LoadProfileFile(document, path);
    EXPECT_EQ(document.Settings().Profile().LumQuality, 21);
}

// A name that is not a regular file is refused at once, never waited on.
TEST_F(ProfileFileTest, AFifoIsRefusedWithoutWaiting)
{
    const std::string path = (Folder / "pipe.vxp").string();
    // Opening a FIFO for reading blocks until a writer appears, so a load that opened it would
    // hang this test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    TJPEGImage document;
    EXPECT_THROW(LoadProfileFile(document, path), EProfileFile);
}

TEST_F(ProfileFileTest, EveryFieldSurvivesARoundTrip)
{
    TJPEGImage source;
    TJPEGProfile profile = ProfileOf(source);
    // Every field is set away from its default, many at the ends of their range: full masks, a
    // ManualSet above 2^31, and equalizer bands at −50 and 50.
    profile.MatchMask = 0xFFFFFFFF;
    profile.ManualSet = 4000000000u;
    profile.KeepJPEGDataMask = 0x1FFFF;
    profile.CompressionMode = cmOriginal;
    profile.LumQuality = 77;
    profile.ChromQuality = 3;
    profile.TargetFileSize = 0;
    profile.ComprRatio = 8.125f;
    profile.QualityEqualizerBand = {-50, -1, 0, 1, 50};
    profile.ActiveFilter = 2;
    profile.FilterValue = 61;
    profile.FilterRadius = 8;
    profile.Grayscale = true;
    profile.ProgressiveEncoding = true;
    profile.Precision = 0;
    profile.RestartInterval = 9999;
    profile.EqualizerFullControl = true;
    profile.SelectiveCompression = true;
    profile.SelLumQuality = 90;
    profile.SelChromQuality = 80;
    profile.SelThreshold = 25;
    profile.SelQualityEqualizerBand = {1, 2, 3, 4, 5};
    profile.SelActiveFilter = 4;
    profile.SelFilterValue = 12;
    profile.SelFilterRadius = 2;
    profile.Comments = "Made for the web — \xC3\xA9t\xC3\xA9";
    profile.Resampling = {1, 800, 600, 1, 2, false, 150, 200, 3, 128, 0};
    profile.DoAutoRotate = true;
    profile.NumOverlays = 2;
    profile.Overlays[0] = {0,     10, 90, 55, "Copyright\r\n2026", "DejaVu Sans", 24, 0x00FF00, 1, 0, 2, "",
                           false, 0,  0,  ""};
    profile.Overlays[1] = {1, 100, 0, 70, "", "", 0, 0, 0, 0, 0, "/pictures/logo.png", true, 0x0000FF, 40, ""};
    profile.NumModifiers = 3;
    profile.Modifiers[0] = {1, 0, 0, 0, mtRotate, false};
    profile.Modifiers[1] = {-20, 30, 100, 0, mtColorLevels, false};
    profile.Modifiers[2] = {0, 0, 0, 0, mtResize, false};
    TSelectionUnit rectangle{skRectangle, {1, 2}, {300000, 400000}, {}, true};
    TSelectionUnit ellipse{skEllipse, {500000, 500000}, {999999, 999999}, {}, true};
    TSelectionUnit polygon{skPolygon, {0, 0}, {7, 8}, {{0, 0}, {100, 5}, {7, 8}}, true};
    // A rectangle, an ellipse and a polygon are packed into SelectionData, which must come back
    // element for element.
    EncodeSelectionUnits({rectangle, ellipse, polygon}, profile.SelectionData);

    const std::string path = Write("all.vxp", "");
    {
        TJPEGImage document;
        document.ApplyProfile(profile);
        SaveProfileFile(document, path);
    }
    TJPEGImage fresh;
    LoadProfileFile(fresh, path);
    TJPEGProfile back = ProfileOf(fresh);
    // Fields the file does not hold, or that the document derives.
    TJPEGImage expectedDocument;
    expectedDocument.ApplyProfile(profile);
    // The expected profile is what ApplyProfile makes of the same input, named after the file.
    // Comparing the formatted text checks every written field at once.
    TJPEGProfile expected = ProfileOf(expectedDocument);
    expected.ProfileName = "all";
    EXPECT_EQ(FormatProfileText(back), FormatProfileText(expected));
    EXPECT_EQ(back.Overlays[0].OverlayText, "Copyright\r\n2026");
    EXPECT_EQ(back.Comments, profile.Comments);
    EXPECT_EQ(back.SelectionData, profile.SelectionData);
    EXPECT_EQ(back.NumModifiers, 3);
    EXPECT_FLOAT_EQ(back.ComprRatio, 8.125f);
}

TEST_F(ProfileFileTest, WindowsCodePageTextIsKept)
{
    TJPEGImage document;
    TJPEGProfile profile = ProfileOf(document);
    // The text comments bit is set in the document first. The Comments line, in a Windows code
    // page, must then come back as UTF-8 with é and the euro sign kept.
    profile.MatchMask |= MaskBit(mbTextComments);
    document.ApplyProfile(profile);
    LoadProfileFile(document, Write("win.vxp", "[ Main ]\r\nMatchMask=2080639\r\nComments=Caf\xE9 \x80\r\n"));
    EXPECT_EQ(document.Settings().Profile().Comments, "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(ProfileFileTest, SelectionUnitsBeyondTheDataAreCutOff)
{
    // Two polygons of 2046 points take 2 × 4094 of the 8191 elements; the rectangle after
    // them would need 5 more and is cut off.
    std::string text = "NumSelUnits=3\r\nSelUnitKind1=2\r\nSelUnitNumPoints1=2046\r\n"
                       "SelUnitKind2=2\r\nSelUnitNumPoints2=2046\r\nSelUnitKind3=0\r\n";
    const TJPEGProfile profile = ParseProfileText(text, ProfileOf(TJPEGImage{}), "p");
    EXPECT_EQ(profile.SelectionData[1], 2);
    // After the cut, [0] holds 8189, one plus 4094 elements for each polygon, and [1] counts the
    // two units kept.
    EXPECT_EQ(profile.SelectionData[0], 1 + 2 * 4094);
    // A point count near two billion cannot fit in the data at all, so no unit is kept.
    const std::string huge = "NumSelUnits=1\r\nSelUnitKind1=2\r\nSelUnitNumPoints1=2000000000\r\n";
    EXPECT_EQ(ParseProfileText(huge, ProfileOf(TJPEGImage{}), "p").SelectionData[1], 0);
}

}  // namespace
}  // namespace lumbrisk
