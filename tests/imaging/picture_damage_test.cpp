// Damaged files for every reader: cut at several points, wrong magic, bogus sizes and counts.
// Each must give EPictureRead, never a crash, a hang or a read outside the bytes (the sanitized
// build checks the last).
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "imaging/formats/bmp_reader.h"
#include "imaging/formats/eps_reader.h"
#include "imaging/formats/gif_reader.h"
#include "imaging/formats/png_reader.h"
#include "imaging/formats/pnm_reader.h"
#include "imaging/formats/tiff_reader.h"
#include "imaging/raw_exchange_file.h"
#include "picture_test_support.h"

namespace lumbrisk {
namespace {

using TBytes = std::vector<uint8_t>;

TBytes Cut(TBytes bytes, size_t size)
{
    // A size past the end leaves the bytes whole, so cut points computed from a short file stay
    // usable.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

TBytes Patch(TBytes bytes, size_t offset, std::initializer_list<uint8_t> values)
{
    // at() throws on an offset beyond the data, so a wrong offset fails the test instead of
    // writing outside the vector.
    for (uint8_t value : values)
        bytes.at(offset++) = value;
    return bytes;
}

TBytes PatchLE32(TBytes bytes, size_t offset, uint32_t value)
{
    // Least significant byte first, as BMP and the EPS header store their 32-bit fields.
    return Patch(std::move(bytes), offset,
                 {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
}

TBytes Bytes(std::string_view text)
{
    return TBytes(text.begin(), text.end());
}

// A file of the given format made by ImageMagick from the test pattern.
TBytes ConvertedPattern(const std::string& arguments, int32_t width = 40, int32_t height = 30)
{
    test::TTempFolder folder;
    test::WriteBytes(folder.Path("source.ppm"), test::EncodePpm(test::TestPattern(width, height)));
    // The format prefix in `arguments`, such as "BMP3:", sits right before the quoted output path,
    // so ImageMagick writes that format to a file named out; this needs convert on the shell's
    // path.
    EXPECT_TRUE(
        test::RunShell("convert '" + folder.Path("source.ppm") + "' " + arguments + "'" + folder.Path("out") + "'"));
    return test::ReadBytes(folder.Path("out"));
}

// A PNG whose IHDR says width × height, with a correct chunk checksum.
TBytes PngWithSize(TBytes png, uint32_t width, uint32_t height)
{
    // IHDR data starts at 16, after the 8-byte signature and the chunk's length and type; width
    // and height are big-endian.
    png = Patch(std::move(png), 16,
                {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width), uint8_t(height >> 24),
                 uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height)});
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // at 16 + 13 = 29, so the reader passes the checksum and must refuse the size itself.
    const uint32_t checksum = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    return Patch(std::move(png), 29,
                 {uint8_t(checksum >> 24), uint8_t(checksum >> 16), uint8_t(checksum >> 8), uint8_t(checksum)});
}

// A little-endian TIFF with one strip of 8-bit RGB pixels; the size fields say width × height,
// the strip's byte count `stripBytes`, and `dataBytes` bytes of pixels follow.
TBytes MakeTiff(uint32_t width, uint32_t height, uint32_t stripBytes, uint32_t dataBytes)
{
    TBytes bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int index = 0; index < size; ++index)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
    };
    put('I' | ('I' << 8), 2);
    put(42, 2);
    put(8, 4);
    struct TEntry {
        uint16_t tag, type;
        uint32_t value;
    };
    // The pixels follow the 8-byte header, the 2-byte entry count, nine 12-byte entries and the
    // 4-byte next-directory offset: 122.
    const uint32_t dataOffset = 8 + 2 + 9 * 12 + 4;
    // Standard TIFF tags: width, height, bits per sample 8, no compression, RGB, strip offset, 3
    // samples, one strip of `height` rows, and its byte count.
    const TEntry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                              {259, 3, 1},     {262, 3, 2},      {273, 4, dataOffset},
                              {277, 3, 3},     {278, 4, height}, {279, 4, stripBytes}};
    put(9, 2);
    for (const TEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.type, 2);
        // Each entry holds one value inline; a SHORT stored little-endian in the 4-byte slot still
        // reads correctly.
        put(1, 4);
        put(entry.value, 4);
    }
    put(0, 4);
    // A complete picture needs width × height × 3 bytes, 48 for 4 × 4; the pixel bytes are all
    // 0x80.
    bytes.resize(bytes.size() + dataBytes, 0x80);
    return bytes;
}

TBytes MakeEps(uint32_t tiffOffset, uint32_t tiffLength, const TBytes& tiff)
{
    // The binary EPS header: the 4-byte magic, then offset and length pairs of the PostScript, the
    // metafile and the TIFF, then a 2-byte checksum of 0xFFFF, 30 bytes in all, so a TIFF placed
    // right after it starts at 30.
    TBytes bytes = {0xC5, 0xD0, 0xD3, 0xC6};
    for (uint32_t value : {0u, 0u, 0u, 0u, tiffOffset, tiffLength})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    bytes.insert(bytes.end(), {0xFF, 0xFF});
    bytes.insert(bytes.end(), tiff.begin(), tiff.end());
    return bytes;
}

struct TDamagedFile {
    std::string Name;
    const TPictureReader* Reader;  // none: the raw exchange decoder
    TBytes Bytes;
};

std::vector<TDamagedFile> DamagedFiles()
{
    // Static readers keep the pointers stored in the returned entries valid after this function
    // returns.
    static const TBmpReader bmp;
    static const TPngReader png;
    static const TGifReader gif;
    static const TTiffReader tiff;
    static const TEpsReader eps;
    static const TPnmReader pnm;
    std::vector<TDamagedFile> files;
    auto cuts = [&](const std::string& name, const TPictureReader* reader, const TBytes& bytes,
                    std::initializer_list<size_t> sizes) {
        for (size_t size : sizes)
            files.push_back({name + " cut at " + std::to_string(size), reader, Cut(bytes, size)});
    };

    const TBytes bmp24 = ConvertedPattern("-type truecolor BMP3:");
    // 14 ends the BMP file header and 54 the info header; 54 + 120 cuts into the pixel rows.
    cuts("bmp", &bmp, bmp24, {0, 1, 2, 13, 20, 53, 54, 54 + 120, bmp24.size() / 2, bmp24.size() - 40});
    files.push_back({"bmp wrong magic", &bmp, Patch(bmp24, 0, {'B', 'X'})});
    // Offsets of the BMP info header: 18 width, 22 height, 14 header size, 28 bit count, 30
    // compression, 10 pixel data offset.
    files.push_back({"bmp zero width", &bmp, PatchLE32(bmp24, 18, 0)});
    files.push_back({"bmp zero height", &bmp, PatchLE32(bmp24, 22, 0)});
    files.push_back({"bmp huge size", &bmp, PatchLE32(PatchLE32(bmp24, 18, 100000), 22, 100000)});
    // As a signed 32-bit height this is the most negative value, whose negation does not fit.
    files.push_back({"bmp most negative height", &bmp, PatchLE32(bmp24, 22, 0x80000000)});
    files.push_back({"bmp wider than the data", &bmp, PatchLE32(bmp24, 18, 4000)});
    files.push_back({"bmp header size", &bmp, PatchLE32(bmp24, 14, 9999)});
    files.push_back({"bmp depth 7", &bmp, Patch(bmp24, 28, {7, 0})});
    files.push_back({"bmp embedded jpeg", &bmp, PatchLE32(bmp24, 30, 4)});
    files.push_back({"bmp rle8 at 24 bits", &bmp, PatchLE32(bmp24, 30, 1)});
    files.push_back({"bmp pixel offset past the end", &bmp, PatchLE32(bmp24, 10, 0xFFFFFF00)});
    const TBytes bmp8 = ConvertedPattern("-type palette -colors 200 BMP3:");
    // Offset 46 is the colour count; the cut leaves far fewer palette bytes than that count asks
    // for.
    files.push_back({"bmp palette count huge", &bmp, Cut(PatchLE32(bmp8, 46, 0xFFFFFFFF), 54 + 500)});
    const TBytes rle8 = ConvertedPattern("-type palette -colors 200 -compress RLE BMP3:");
    cuts("bmp rle8", &bmp, rle8, {54 + 1024 + 3, rle8.size() / 2, rle8.size() - 3});
    TBytes rleShortRun = Cut(rle8, 54 + 1024);  // an absolute run of 255 with only 4 bytes behind it
    // In RLE8, a 0 followed by 255 starts an absolute run of 255 literal bytes, but only four
    // follow.
    rleShortRun.insert(rleShortRun.end(), {0, 255, 1, 2, 3, 4});
    files.push_back({"bmp rle8 absolute run past the data", &bmp, rleShortRun});

    const TBytes png24 = ConvertedPattern("-strip PNG24:");  // IDAT is the last chunk before IEND
    // 8 ends the signature and 33 the IHDR chunk: 8 + 4 length + 4 type + 13 data + 4 CRC.
    cuts("png", &png, png24, {0, 7, 8, 20, 33, 40, png24.size() / 2, png24.size() - 20});
    files.push_back({"png wrong magic", &png, Patch(png24, 1, {'X'})});
    // Changing a width byte without recomputing the CRC leaves a header checksum that no longer
    // matches.
    files.push_back({"png header checksum", &png, Patch(png24, 20, {0x7F})});
    files.push_back({"png huge size", &png, PngWithSize(png24, 100000, 100000)});
    files.push_back({"png zero width", &png, PngWithSize(png24, 0, 30)});
    // At 3 bytes a pixel a row of 0x7FFFFFFF pixels needs more bytes than 32 bits can count.
    files.push_back({"png widest row", &png, PngWithSize(png24, 0x7FFFFFFF, 1)});
    // By the note above, IDAT holds the middle of the file, so these two bytes damage compressed
    // data or its checksum.
    files.push_back({"png data checksum", &png, Patch(png24, png24.size() / 2, {0x55, 0xAA})});

    const TBytes gif87 = ConvertedPattern("GIF:");
    // 6 ends the signature and 13 the logical screen descriptor.
    cuts("gif", &gif, gif87, {0, 5, 6, 12, 13, 100, gif87.size() / 2, gif87.size() * 3 / 4});
    files.push_back({"gif wrong magic", &gif, Patch(gif87, 3, {'9'})});
    // Screen width and height both become 65535.
    files.push_back({"gif huge screen", &gif, Patch(gif87, 6, {0xFF, 0xFF, 0xFF, 0xFF})});
    TBytes noPicture = Cut(gif87, 13);
    // Only signature and screen descriptor, then the ';' trailer, so there is no image to read.
    noPicture.push_back(';');
    files.push_back({"gif without a picture", &gif, noPicture});

    const TBytes tiffLzw = ConvertedPattern("-compress LZW TIFF:");
    // The first directory offset, read little-endian from bytes 4 to 6; the cuts stop halfway to
    // it and 1 and 20 bytes into it.
    const size_t directory = tiffLzw.at(4) | (tiffLzw.at(5) << 8) | (tiffLzw.at(6) << 16);
    cuts("tiff", &tiff, tiffLzw, {0, 4, 8, 30, directory / 2, directory + 1, directory + 20});
    // The version field becomes 43 instead of 42.
    files.push_back({"tiff wrong magic", &tiff, Patch(tiffLzw, 2, {43})});
    files.push_back({"tiff huge size", &tiff, MakeTiff(100000, 100000, 3, 3)});
    files.push_back({"tiff zero width", &tiff, MakeTiff(0, 4, 48, 48)});
    files.push_back({"tiff strip data missing", &tiff, MakeTiff(4, 4, 48, 10)});
    // 64 × 64 RGB needs 12288 bytes, but the strip holds 100.
    files.push_back({"tiff strip shorter than the picture", &tiff, MakeTiff(64, 64, 100, 100)});

    const TBytes plainTiff = MakeTiff(4, 4, 48, 48);
    // Offset and length 0 mean no TIFF section at all.
    files.push_back({"eps without tiff", &eps, MakeEps(0, 0, plainTiff)});
    // Offset 10 points inside the 30-byte header.
    files.push_back({"eps tiff inside the header", &eps, MakeEps(10, 48, plainTiff)});
    files.push_back(
        {"eps tiff past the end", &eps, MakeEps(30, static_cast<uint32_t>(plainTiff.size()) + 1, plainTiff)});
    // Offset plus length wraps in 32 bits: 0xFFFFFFF0 + 0x20 becomes 0x10.
    files.push_back({"eps tiff offset overflow", &eps, MakeEps(0xFFFFFFF0, 0x20, plainTiff)});
    // Twenty bytes with a little-endian TIFF start and nothing valid after it.
    files.push_back({"eps damaged tiff", &eps, MakeEps(30, 20, Bytes("II*\x00garbage garbage!"))});
    files.push_back(
        {"eps wrong magic", &eps, Patch(MakeEps(30, static_cast<uint32_t>(plainTiff.size()), plainTiff), 0, {0xC4})});
    // The cuts land inside the magic, one byte before the TIFF and inside the TIFF.
    cuts("eps", &eps, MakeEps(30, static_cast<uint32_t>(plainTiff.size()), plainTiff), {0, 4, 29, 60});

    const TBytes ppm = ConvertedPattern("PPM:");
    cuts("ppm", &pnm, ppm, {0, 1, 2, 3, 6, 9, ppm.size() / 2, ppm.size() - 1});
    // Bad PNM heads: an unknown type, maxval 0 and 70000, a width past int range, zero width,
    // missing pixel data, too few ASCII samples, a non-digit, a bit value of 2, a negative sample,
    // only a comment, and a sample past int range.
    for (const char* text :
         {"P7 1 1 255 ", "P6 4 4 0\n", "P6 4 4 70000\n", "P6 99999999999 1 255\n", "P6 20000 20000 255\n",
          "P6 0 5 255\n", "P6 2 2 255", "P3 2 1 255 1 2 3 4 5", "P3 1 1 255 1 2 x", "P1 2 2 1 0 2 1", "P2 1 1 255 -4",
          "P6 # only a comment", "P5 65536 65536 255\n", "P3 1 1 255 1 2 99999999999"})
        files.push_back({std::string("pnm \"") + text + "\"", &pnm, Bytes(text)});

    // Short byte strings for the raw exchange decoder; a null Reader sends them to
    // DecodeRawExchange.
    for (const TBytes& raw : {TBytes{2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3}, TBytes{1, 0}, TBytes{0, 0, 0, 0, 1, 0, 0, 0},
                              TBytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, TBytes{0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}})
        files.push_back({"raw exchange of " + std::to_string(raw.size()) + " bytes", nullptr, raw});
    return files;
}

TEST(DamagedPictures, EveryDamageIsAReadError)
{
    for (const TDamagedFile& file : DamagedFiles()) {
        SCOPED_TRACE(file.Name);
        if (file.Reader)
            EXPECT_THROW(file.Reader->Read(file.Bytes, ""), EPictureRead);
        else
            EXPECT_THROW(DecodeRawExchange(file.Bytes), EPictureRead);
    }
}

// libtiff and libpng report through the job, never on the process's stderr.
TEST(DamagedPictures, LibraryMessagesStayOffStandardError)
{
    // The list, and with it every convert run, is built before capturing, so only output from the
    // readers themselves is caught.
    const std::vector<TDamagedFile> files = DamagedFiles();
    ::testing::internal::CaptureStderr();
    for (const TDamagedFile& file : files) {
        try {
            // Raw exchange entries are skipped here; read errors are swallowed since only stderr
            // output is checked.
            if (file.Reader)
                file.Reader->Read(file.Bytes, "");
        } catch (const EPictureRead&) {
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DamagedPictures, OversizedPicturesAreRefusedByName)
{
    try {
        // A 2 × 2 BMP whose header claims 100000 × 100000; the message must name the size, so the
        // limit check, not a later read past the data, has to refuse it.
        TBmpReader().Read(PatchLE32(PatchLE32(ConvertedPattern("BMP3:", 2, 2), 18, 100000), 22, 100000), "");
        FAIL() << "no error";
    } catch (const EPictureRead& error) {
        EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << error.what();
    }
}

TEST(DamagedPictures, SizeLimitBoundary)
{
    // 16384 × 16384 is accepted, while one more column in the next check is refused.
    EXPECT_NO_THROW(CheckPictureSize(1 << 14, 1 << 14));
    EXPECT_NO_THROW(CheckPictureSize(kMaxPicturePixels, 1));
    EXPECT_THROW(CheckPictureSize(kMaxPicturePixels + 1, 1), EPictureRead);
    EXPECT_THROW(CheckPictureSize((1 << 14) + 1, 1 << 14), EPictureRead);
    // Both sides of 2^40 make a product past 64 bits, which must be refused rather than wrap.
    EXPECT_THROW(CheckPictureSize(int64_t{1} << 40, int64_t{1} << 40), EPictureRead);
    // Zero and negative sides are refused like oversized ones.
    EXPECT_THROW(CheckPictureSize(0, 5), EPictureRead);
    EXPECT_THROW(CheckPictureSize(5, -1), EPictureRead);
}

}  // namespace
}  // namespace lumbrisk
