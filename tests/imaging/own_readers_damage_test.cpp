// Damaged files for each own reader, made by changing fixture bytes: wrong magic, bogus or
// oversized dimensions, counts and offsets past the end, runs past a row. Each must give an
// EPictureRead, an oversized picture with the "too large" refusal.
#include <gtest/gtest.h>

#include <functional>

#include "imaging/formats/byte_reader.h"
#include "tests/imaging/own_readers_support.h"

namespace lumbrisk::test {
namespace {

using TBytes = std::vector<uint8_t>;

// Writes `values` at `offset`; a negative offset counts from the end of the file.
void Patch(TBytes& bytes, int64_t offset, std::initializer_list<uint8_t> values)
{
    // For example −769 on a file of N bytes writes at N − 769; the assertion aborts the patch when
    // the values would run past the end.
    size_t at = offset < 0 ? bytes.size() - static_cast<size_t>(-offset) : static_cast<size_t>(offset);
    ASSERT_LE(at + values.size(), bytes.size());
    for (uint8_t value : values)
        bytes[at++] = value;
}

// Offset of the merged image's compression field: after the header and three sections.
size_t PsdCompressionOffset(const TBytes& bytes)
{
    // After the 26-byte header, each of the three sections starts with its 4-byte big-endian
    // length, which is skipped together with the section.
    size_t offset = 26;
    for (int section = 0; section < 3; ++section)
        offset += 4 + LoadU32BE(bytes, offset);
    return offset;
}

// Offset of the first block with this id ("~BK\0" + id).
size_t PspBlockOffset(const TBytes& bytes, uint8_t id)
{
    // Block marker, id and a zero byte, searched for in a text copy of the bytes; the string keeps
    // its embedded zeros.
    const std::string magic{'~', 'B', 'K', '\0', static_cast<char>(id), '\0'};
    const std::string text(bytes.begin(), bytes.end());
    const size_t found = text.find(magic);
    // A missing marker records a failure but the function still returns a value.
    EXPECT_NE(found, std::string::npos);
    return found;
}

// One damage case: the fixture, a description for the trace, the byte change, and whether the read
// must be refused as too large.
struct TDamage {
    std::string Fixture;
    std::string What;
    std::function<void(TBytes&)> Change;
    // Cases marked TooLarge must have "too large" in the error text, and every other case must
    // not.
    bool TooLarge = false;
};

const std::vector<TDamage>& Damages()
{
    // Built once, on first use, as a function-local static.
    static const std::vector<TDamage> damages = {
        // PCX
        {"pcx_rgb.pcx", "wrong magic", [](TBytes& b) { Patch(b, 0, {0x0B}); }},
        {"pcx_rgb.pcx", "unknown encoding", [](TBytes& b) { Patch(b, 2, {7}); }},
        {"pcx_rgb.pcx", "Xmin beyond Xmax",
         [](TBytes& b) {
             Patch(b, 4, {50, 0});
         }},
        {"pcx_rgb.pcx", "bytes per line below the width",
         [](TBytes& b) {
             Patch(b, 66, {1, 0});
         }},
        {"pcx_rgb.pcx", "two planes of 8 bits", [](TBytes& b) { Patch(b, 65, {2}); }},
        {"pcx_rgb.pcx", "65536 x 65536",
         [](TBytes& b) {
             Patch(b, 8, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"pcx_palette.pcx", "palette marker gone", [](TBytes& b) { Patch(b, -769, {0}); }},
        {"pcx_rgb.pcx", "height beyond the data",
         [](TBytes& b) {
             Patch(b, 10, {200, 0});
         }},
        // PSD
        {"psd_rgb_rle.psd", "wrong magic", [](TBytes& b) { Patch(b, 0, {'X'}); }},
        {"psd_rgb_rle.psd", "version 2",
         [](TBytes& b) {
             Patch(b, 4, {0, 2});
         }},
        {"psd_rgb_rle.psd", "no channels",
         [](TBytes& b) {
             Patch(b, 12, {0, 0});
         }},
        {"psd_rgb_rle.psd", "57 channels",
         [](TBytes& b) {
             Patch(b, 12, {0, 57});
         }},
        {"psd_rgb_rle.psd", "32-bit depth",
         [](TBytes& b) {
             Patch(b, 22, {0, 32});
         }},
        {"psd_rgb_rle.psd", "Lab mode",
         [](TBytes& b) {
             Patch(b, 24, {0, 9});
         }},
        {"psd_rgb_rle.psd", "no rows",
         [](TBytes& b) {
             Patch(b, 14, {0, 0, 0, 0});
         }},
        {"psd_rgb_rle.psd", "2^31 rows",
         [](TBytes& b) {
             Patch(b, 14, {0x7F, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"psd_rgb_rle.psd", "colour data length past the end",
         [](TBytes& b) {
             Patch(b, 26, {0xFF, 0xFF, 0xFF, 0xF0});
         }},
        {"psd_rgb_rle.psd", "ZIP compression",
         [](TBytes& b) {
             // Overwrites the two-byte compression field that follows the three sections.
             Patch(b, int64_t(PsdCompressionOffset(b)), {0, 2});
         }},
        {"psd_rgb_rle.psd", "row length past the end",
         [](TBytes& b) {
             Patch(b, int64_t(PsdCompressionOffset(b)) + 2, {0xFF, 0xFF});
         }},
        {"psd_rgb_rle.psd", "run past the row",
         [](TBytes& b) {
             // Skips the 2-byte compression field and a 2 × 7 × 3-byte table to reach the first
             // row's data.
             Patch(b, int64_t(PsdCompressionOffset(b)) + 2 + 2 * 7 * 3, {0x9C, 1});
         }},
        {"psd_indexed.psd", "colour table too short",
         [](TBytes& b) {
             Patch(b, 26, {0, 0, 0, 0});
         }},
        // Targa
        {"tga_rgb_rle.tga", "image type 4", [](TBytes& b) { Patch(b, 2, {4}); }},
        {"tga_rgb_rle.tga", "no width",
         [](TBytes& b) {
             Patch(b, 12, {0, 0});
         }},
        {"tga_rgb_rle.tga", "interleave bits", [](TBytes& b) { Patch(b, 17, {0xC0}); }},
        {"tga_rgb_rle.tga", "65535 x 65535",
         [](TBytes& b) {
             Patch(b, 12, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"tga_rgb_rle.tga", "packet past the last pixel",
         [](TBytes& b) {
             // With width and height both 1, the fixture's packets run past the single pixel.
             Patch(b, 12, {1, 0, 1, 0});
         }},
        {"tga_mapped.tga", "12-bit map entries", [](TBytes& b) { Patch(b, 7, {12}); }},
        {"tga_mapped.tga", "index outside the map",
         [](TBytes& b) {
             Patch(b, 5, {1, 0});
         }},
        {"tga_mapped.tga", "map longer than the file",
         [](TBytes& b) {
             Patch(b, 5, {0xFF, 0xFF});
         }},
        // SGI
        {"sgi_rgb_rle.sgi", "wrong magic",
         [](TBytes& b) {
             Patch(b, 0, {0, 0});
         }},
        {"sgi_rgb_rle.sgi", "3 bytes per channel", [](TBytes& b) { Patch(b, 3, {3}); }},
        {"sgi_rgb_rle.sgi", "dimension 4",
         [](TBytes& b) {
             Patch(b, 4, {0, 4});
         }},
        {"sgi_rgb_rle.sgi", "5 channels",
         [](TBytes& b) {
             Patch(b, 10, {0, 5});
         }},
        {"sgi_rgb_rle.sgi", "colour map kind",
         [](TBytes& b) {
             Patch(b, 104, {0, 0, 0, 3});
         }},
        {"sgi_rgb_rle.sgi", "65535 x 65535",
         [](TBytes& b) {
             Patch(b, 6, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"sgi_rgb_rle.sgi", "row start past the end",
         [](TBytes& b) {
             Patch(b, 512, {0xFF, 0xFF, 0xFF, 0});
         }},
        {"sgi_rgb_rle.sgi", "row length past the end",
         [](TBytes& b) {
             Patch(b, 512 + 4 * 21, {0xFF, 0xFF, 0xFF, 0});
         }},
        {"sgi_rgb_rle.sgi", "run past the row", [](TBytes& b) { Patch(b, int64_t(LoadU32BE(b, 512)), {0x7F}); }},
        {"sgi_rgb.sgi", "height beyond the data",
         [](TBytes& b) {
             Patch(b, 8, {0, 200});
         }},
        // RLA
        {"rla_rgb.rla", "wrong revision",
         [](TBytes& b) {
             Patch(b, 26, {0, 0});
         }},
        {"rla_rgb.rla", "empty window",
         [](TBytes& b) {
             Patch(b, 10, {0xFF, 0xFF});
         }},
        {"rla_rgb.rla", "32768 x 32768",
         [](TBytes& b) {
             Patch(b, 10, {0x7F, 0xFF, 0, 0, 0x7F, 0xFF});
         },
         true},
        {"rla_rgb.rla", "16-bit channels",
         [](TBytes& b) {
             Patch(b, 658, {0, 16});
         }},
        {"rla_rgb.rla", "2 colour channels",
         [](TBytes& b) {
             Patch(b, 20, {0, 2});
         }},
        {"rla_rgb.rla", "scanline offset past the end",
         [](TBytes& b) {
             Patch(b, 740, {0xFF, 0xFF, 0xFF, 0});
         }},
        {"rla_rgb.rla", "channel length past the end",
         [](TBytes& b) {
             // The first scanline offset, read at 740, points the patch at that scanline's channel
             // length.
             Patch(b, int64_t(LoadU32BE(b, 740)), {0xFF, 0xFF});
         }},
        {"rla_rgb.rla", "run past the scanline", [](TBytes& b) { Patch(b, int64_t(LoadU32BE(b, 740)) + 2, {0x7F}); }},
        // PSP
        {"psp5_rle.psp", "wrong signature", [](TBytes& b) { Patch(b, 0, {'Q'}); }},
        {"psp5_rle.psp", "version 2",
         [](TBytes& b) {
             Patch(b, 32, {2, 0});
         }},
        {"psp5_rle.psp", "broken block magic", [](TBytes& b) { Patch(b, 36, {'X'}); }},
        {"psp5_rle.psp", "block length past the end",
         [](TBytes& b) {
             Patch(b, 42, {0xFF, 0xFF, 0xFF, 0x7F});
         }},
        {"psp5_rle.psp", "65536 x 65536",
         [](TBytes& b) {
             Patch(b, 50, {0, 0, 1, 0, 0, 0, 1, 0});
         },
         true},
        {"psp5_rle.psp", "negative width",
         [](TBytes& b) {
             // All four bytes 0xFF, taken as a signed width, give a negative value.
             Patch(b, 50, {0xFF, 0xFF, 0xFF, 0xFF});
         }},
        {"psp5_rle.psp", "JPEG compression",
         [](TBytes& b) {
             Patch(b, 67, {3, 0});
         }},
        {"psp5_rle.psp", "4-bit depth",
         [](TBytes& b) {
             Patch(b, 69, {4, 0});
         }},
        {"psp5_rle.psp", "channel size unlike its layer",
         [](TBytes& b) {
             Patch(b, int64_t(PspBlockOffset(b, 5)) + 18, {92, 0, 0, 0});
         }},
        {"psp5_rle.psp", "run past the channel",
         [](TBytes& b) {
             Patch(b, int64_t(PspBlockOffset(b, 5)) + 26, {0xFF, 1});
         }},
        {"psp5_rle.psp", "chunk length past the end",
         [](TBytes& b) {
             Patch(b, int64_t(PspBlockOffset(b, 5)) + 10, {0xFF, 0xFF, 0xFF, 0x7F});
         }},
        {"psp5_lz77.psp", "stream that does not inflate",
         [](TBytes& b) {
             Patch(b, int64_t(PspBlockOffset(b, 5)) + 26, {0xFF, 0xFF, 0xFF});
         }},
        {"psp3_rle.psp", "first chunk longer than its block",
         [](TBytes& b) {
             Patch(b, 42, {0xFF, 0xFF, 0, 0});
         }},
        {"psp3_raw.psp", "layers without a raster layer",
         [](TBytes& b) { Patch(b, int64_t(PspBlockOffset(b, 4)) + 14 + 256, {3}); }},
        // CUT
        {"cut_palette.cut", "no width",
         [](TBytes& b) {
             Patch(b, 0, {0, 0});
         }},
        {"cut_palette.cut", "65535 x 65535",
         [](TBytes& b) {
             Patch(b, 0, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"cut_palette.cut", "row length past the end",
         [](TBytes& b) {
             Patch(b, 6, {0xFF, 0xFF});
         }},
        {"cut_palette.cut", "run past the row", [](TBytes& b) { Patch(b, 8, {0xFF}); }},
        {"cut_palette.cut", "literal past the row", [](TBytes& b) { Patch(b, 8, {0x7F}); }},
        {"cut_palette.cut", "row ends before the width", [](TBytes& b) { Patch(b, 8, {0}); }},
        // Autodesk
        {"animator.cel", "wrong magic",
         [](TBytes& b) {
             Patch(b, 0, {0x19, 0x95});
         }},
        {"animator.cel", "16 bits per pixel", [](TBytes& b) { Patch(b, 10, {16}); }},
        {"animator.cel", "compressed", [](TBytes& b) { Patch(b, 11, {1}); }},
        {"animator.cel", "65535 x 65535",
         [](TBytes& b) {
             Patch(b, 2, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         true},
        {"animator.cel", "width beyond the data",
         [](TBytes& b) {
             Patch(b, 2, {14, 0});
         }},
        {"animator.cel", "no height",
         [](TBytes& b) {
             Patch(b, 4, {0, 0});
         }},
    };
    return damages;
}

TEST(OwnReaderDamage, EveryDamagedFileGivesAnError)
{
    for (const TDamage& damage : Damages()) {
        SCOPED_TRACE(damage.Fixture + ": " + damage.What);
        // Each case loads the fixture afresh, so damage never carries over between cases.
        const std::filesystem::path fixture = FormatFixtures() / damage.Fixture;
        TBytes bytes = LoadBytes(fixture);
        ASSERT_FALSE(bytes.empty());
        damage.Change(bytes);
        // The reader is chosen from the extension without its dot.
        const TPictureReader* reader = OwnReaderForExtension(fixture.extension().string().substr(1));
        ASSERT_NE(reader, nullptr);
        try {
            // Reads from the bytes in memory with an empty path.
            reader->Read(bytes, "");
            // Reaching this line means the damage went unnoticed.
            ADD_FAILURE() << "read without an error";
        } catch (const EPictureRead& error) {
            // Only the "too large" wording is compared with the case's flag; an exception of any
            // other type escapes the catch and fails the test.
            const bool tooLarge = std::string(error.what()).find("too large") != std::string::npos;
            EXPECT_EQ(tooLarge, damage.TooLarge) << error.what();
        }
    }
}

TEST(OwnReaderDamage, DamagedPaletteFileFallsBackToGrey)
{
    // A temporary folder holds the picture with the damaged palette beside it under the same stem.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "lumbrisk_cut_palette_test";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(FormatFixtures() / "cut_palette.cut", folder / "picture.cut",
                               std::filesystem::copy_options::overwrite_existing);
    TBytes palette = LoadBytes(FormatFixtures() / "cut_palette.pal");
    palette.resize(100);  // the header survives, the colours are cut off
    std::ofstream(folder / "picture.pal", std::ios::binary)
        .write(reinterpret_cast<const char*>(palette.data()), static_cast<std::streamsize>(palette.size()));
    // The read is given the picture's path, so the palette file beside it is what this case
    // exercises.
    const TDecodedPicture decoded =
        CutReader().Read(LoadBytes(folder / "picture.cut"), (folder / "picture.cut").string());
    // The folder is removed before the check, so a failing expectation leaves nothing behind.
    std::filesystem::remove_all(folder);
    // With its colours cut off, the palette must give way to grey output that matches the grey
    // fixture exactly.
    EXPECT_EQ(LargestDifference(RgbOf(decoded.Bitmap), LoadPpm(FormatFixtures() / "cut_grey.ppm")), 0);
}

}  // namespace
}  // namespace lumbrisk::test
