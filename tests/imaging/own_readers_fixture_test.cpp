// Every fixture of tests/fixtures/formats (made by make_format_fixtures.py) decodes to its
// expected picture, is recognised by its own reader's content test and by no other, and
// gives an error when cut short.
#include <gtest/gtest.h>

#include <map>

#include "tests/imaging/own_readers_support.h"

namespace lumbrisk::test {
namespace {

// One row of manifest.txt: the picture's file name, the PPM it must decode to, the largest channel
// difference allowed, and the bits per pixel the reader must report.
struct TFixture {
    std::string Picture;
    std::string Expected;
    int Tolerance = 0;
    int BitsPerPixel = 0;
};

// Rows are whitespace-separated fields in the order of TFixture, keyed by picture name, so a name
// listed twice keeps its last row; blank lines and lines starting with '#' are skipped, and a
// missing manifest gives an empty map.
std::map<std::string, TFixture> Manifest()
{
    std::map<std::string, TFixture> fixtures;
    std::ifstream in(FormatFixtures() / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        TFixture fixture;
        fields >> fixture.Picture >> fixture.Expected >> fixture.Tolerance >> fixture.BitsPerPixel;
        fixtures[fixture.Picture] = fixture;
    }
    return fixtures;
}

// The picture files of the folder, found on disk rather than listed here.
std::vector<std::filesystem::path> PictureFiles()
{
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(FormatFixtures())) {
        const std::string extension = entry.path().extension().string();
        // Expected pictures, palettes, the generating script and the manifest sit in the same
        // folder; every other file counts as a fixture.
        if (extension != ".ppm" && extension != ".pal" && extension != ".py" && extension != ".txt")
            pictures.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the order of checks and traces the same on
    // every machine.
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

const TPictureReader& ReaderOf(const std::filesystem::path& picture)
{
    // The extension is taken without its dot and compared exactly, so the first reader in
    // OwnReaders that lists it wins.
    const TPictureReader* reader = OwnReaderForExtension(picture.extension().string().substr(1));
    if (reader == nullptr)
        throw std::runtime_error("no reader for " + picture.string());
    return *reader;
}

TEST(OwnReaderFixtures, EveryFixtureDecodesToItsExpectedPicture)
{
    const std::map<std::string, TFixture> manifest = Manifest();
    const std::vector<std::filesystem::path> pictures = PictureFiles();
    // Guards against a missing or emptied folder, where the loop would pass without checking
    // anything.
    ASSERT_GE(pictures.size(), 30u);
    for (const std::filesystem::path& picture : pictures) {
        SCOPED_TRACE(picture.filename().string());
        const auto found = manifest.find(picture.filename().string());
        // Every file on disk needs a manifest row, so a new fixture cannot slip in without
        // expectations.
        ASSERT_NE(found, manifest.end()) << "fixture missing from manifest.txt";
        const std::vector<uint8_t> bytes = LoadBytes(picture);
        const TDecodedPicture decoded = ReaderOf(picture).Read(bytes, picture.string());
        // The header alone tells the size the decode gives, so the limits can be met first.
        const TPictureSize size = ReaderOf(picture).ReadSize(bytes, picture.string());
        EXPECT_EQ(size.Width, decoded.Bitmap.Width());
        EXPECT_EQ(size.Height, decoded.Bitmap.Height());
        const TRgbImage expected = LoadPpm(FormatFixtures() / found->second.Expected);
        // A size mismatch makes LargestDifference give 256, which exceeds any tolerance a row can
        // sensibly hold.
        EXPECT_LE(LargestDifference(RgbOf(decoded.Bitmap), expected), found->second.Tolerance);
        EXPECT_EQ(decoded.BitsPerPixel, found->second.BitsPerPixel);
    }
}

TEST(OwnReaderFixtures, ContentIsRecognisedByItsOwnReaderOnly)
{
    for (const std::filesystem::path& picture : PictureFiles()) {
        SCOPED_TRACE(picture.filename().string());
        const std::vector<uint8_t> bytes = LoadBytes(picture);
        const TPictureReader& own = ReaderOf(picture);
        // Each file is shown to all nine readers, not only its own, so a too-loose signature test
        // in any reader shows up here.
        for (const TPictureReader* reader : OwnReaders()) {
            // A CUT file has no signature; nothing claims it, not even its own reader.
            const bool expected = reader == &own && &own != &CutReader();
            EXPECT_EQ(reader->MatchesContent(HeadOf(bytes)), expected) << reader->ClassName();
        }
    }
}

TEST(OwnReaderFixtures, ShortHeadsAreNotRecognised)
{
    // Only the first bytes of the PSD fixture are used; lengths 0, 1 and 5 must be refused by
    // every reader, including the one this file belongs to.
    const std::vector<uint8_t> head = LoadBytes(FormatFixtures() / "psd_rgb_rle.psd");
    for (const TPictureReader* reader : OwnReaders())
        for (size_t length : {size_t{0}, size_t{1}, size_t{5}})
            EXPECT_FALSE(reader->MatchesContent({head.data(), length})) << reader->ClassName() << " " << length;
}

TEST(OwnReaderFixtures, CutFilesGiveAnError)
{
    for (const std::filesystem::path& picture : PictureFiles()) {
        const std::vector<uint8_t> bytes = LoadBytes(picture);
        const size_t size = bytes.size();
        // The small fixed cuts land inside headers and the fractions land in the pixel data; on a
        // small file some of these may coincide, which only repeats a check.
        std::vector<size_t> cuts{0, 1, 5, 17, size / 3, size / 2, 2 * size / 3};
        // A Targa footer is optional: cutting into it leaves a readable picture.
        const bool hasFooter = size > 18 && std::string(bytes.end() - 18, bytes.end() - 1) == "TRUEVISION-XFILE.";
        // Only files without that footer are also cut one byte short of their end.
        if (!hasFooter)
            cuts.push_back(size - 1);
        for (size_t cut : cuts) {
            SCOPED_TRACE(picture.filename().string() + " cut at " + std::to_string(cut));
            const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
            EXPECT_THROW(ReaderOf(picture).Read(head, picture.string()), EPictureRead);
        }
    }
}

TEST(OwnReaderFixtures, CutWithoutItsPaletteFileShowsGrey)
{
    // cut_grey.cut has no .pal beside it; the same data under cut_palette.cut has one.
    const std::vector<uint8_t> bytes = LoadBytes(FormatFixtures() / "cut_palette.cut");
    // With the real path the reader can find cut_palette.pal beside the file; with an empty name
    // it cannot.
    const TDecodedPicture withPalette = CutReader().Read(bytes, (FormatFixtures() / "cut_palette.cut").string());
    const TDecodedPicture withoutName = CutReader().Read(bytes, "");
    const TRgbImage grey = LoadPpm(FormatFixtures() / "cut_grey.ppm");
    // Without a palette the result must equal the grey picture exactly, while the palette must
    // change at least one channel somewhere.
    EXPECT_EQ(LargestDifference(RgbOf(withoutName.Bitmap), grey), 0);
    EXPECT_GT(LargestDifference(RgbOf(withPalette.Bitmap), grey), 0);
}

// The place one reader must hold: how to get it, its format index, class name and first listed
// extension.
struct TClassEntry {
    const TPictureReader& (*Accessor)();
    int FormatIndex;
    std::string_view ClassName;
    std::string_view FirstExtension;
};

TEST(OwnReaderFixtures, ReadersSitAtTheirPlaceInTheClassTable)
{
    // Only these nine indexes are checked; the numbers between them are not asserted here.
    const TClassEntry table[] = {
        {&PcxReader, 5, "TPCXGraphic", "pcx"},
        {&PsdReader, 6, "TPSDGraphic", "psd"},
        {&PcdReader, 9, "TPCDGraphic", "pcd"},
        {&TargaReader, 10, "TTargaGraphic", "tga"},
        {&PspReader, 11, "TPSPGraphic", "psp"},
        {&CutReader, 12, "TCUTGraphic", "cut"},
        {&SgiReader, 14, "TSGIGraphic", "sgi"},
        {&RlaReader, 15, "TRLAGraphic", "rla"},
        {&AutodeskReader, 16, "TAutodeskGraphic", "cel"},
    };
    for (const TClassEntry& entry : table) {
        const TPictureReader& reader = entry.Accessor();
        EXPECT_EQ(reader.FormatIndex(), entry.FormatIndex);
        EXPECT_EQ(reader.ClassName(), entry.ClassName);
        EXPECT_EQ(reader.Extensions().front(), entry.FirstExtension);
        // Format names are limited to 41 characters.
        EXPECT_LE(reader.FormatName().size(), 41u);
    }
}

}  // namespace
}  // namespace lumbrisk::test
