// The loader weighs every picture against the limits before a pixel is decoded: a small file of
// any format whose header claims a huge picture is refused with the limit's message, and the
// process's peak resident memory hardly moves while it is refused. Before, the limit was
// checked after the decode (a 260 KB PNG bomb took 800 MB first) or a reader's own "truncated"
// complaint hid it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "imaging/formats/reader_registry.h"
#include "bitmap/picture_limits.h"
#include "imaging/picture_loader.h"
#include "tests/common/resident_peak.h"
#include "tests/imaging/crafted_pictures.h"
#include "tests/imaging/picture_test_support.h"

namespace lumbrisk::test {
namespace {

constexpr uint64_t kDefaultLimit = uint64_t{2} << 30;  // the preferences' default
constexpr int64_t kPeakAllowance = 32 << 20;

// A baseline frame header and a scan header, no tables and no data.
TBytes JpegHeaders(uint16_t width, uint16_t height)
{
    TBytes jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8};
    PutBE(jpeg, height, 2);
    PutBE(jpeg, width, 2);
    jpeg.insert(jpeg.end(), {1, 1, 0x11, 0, 0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0, 0xFF, 0xD9});
    return jpeg;
}

TBytes GifScreen(uint16_t width, uint16_t height)
{
    TBytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    PutLE(gif, width, 2);
    PutLE(gif, height, 2);
    gif.insert(gif.end(), {0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'});
    return gif;
}

TBytes Text(const std::string& text)
{
    return TBytes(text.begin(), text.end());
}

TBytes Eps(const TBytes& tiff)
{
    TBytes eps = {0xC5, 0xD0, 0xD3, 0xC6};
    for (uint32_t value : {0u, 0u, 0u, 0u, 30u, static_cast<uint32_t>(tiff.size())})
        PutLE(eps, value, 4);
    eps.insert(eps.end(), {0xFF, 0xFF});
    eps.insert(eps.end(), tiff.begin(), tiff.end());
    return eps;
}

// A zero-filled block of `size` bytes with little-endian 16-bit fields set.
TBytes FieldsLE(size_t size, std::initializer_list<std::pair<size_t, uint16_t>> fields)
{
    TBytes bytes(size, 0);
    for (const auto& [offset, value] : fields) {
        bytes[offset] = static_cast<uint8_t>(value);
        bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    return bytes;
}

TBytes FieldsBE(size_t size, std::initializer_list<std::pair<size_t, uint16_t>> fields)
{
    TBytes bytes(size, 0);
    for (const auto& [offset, value] : fields) {
        bytes[offset] = static_cast<uint8_t>(value >> 8);
        bytes[offset + 1] = static_cast<uint8_t>(value);
    }
    return bytes;
}

TBytes Pcx()
{
    TBytes pcx = FieldsLE(128, {{8, 16383}, {10, 16382}, {66, 16384}});
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[65] = 3;
    return pcx;
}

TBytes Psd()
{
    TBytes psd = FieldsBE(26, {{4, 1}, {12, 3}, {16, 16383}, {20, 16384}, {22, 8}, {24, 3}});
    std::copy_n("8BPS", 4, psd.begin());
    return psd;
}

TBytes Targa()
{
    TBytes targa = FieldsLE(18, {{12, 16384}, {14, 16383}});
    targa[2] = 10;  // run-length true colour
    targa[16] = 24;
    targa[17] = 0x20;
    return targa;
}

TBytes Sgi()
{
    TBytes sgi = FieldsBE(512, {{0, 474}, {4, 3}, {6, 16384}, {8, 16383}, {10, 3}});
    sgi[2] = 1;
    sgi[3] = 1;
    return sgi;
}

TBytes Rla()
{
    // Active window: left −8192, right 8191, bottom 0, top 16382.
    TBytes rla = FieldsBE(740, {{8, 0xE000}, {10, 8191}, {14, 16382}, {26, 0xFFFE}});
    std::copy_n("rgb", 3, rla.begin() + 580);
    return rla;
}

TBytes Autodesk()
{
    TBytes cel = FieldsLE(32, {{0, 0x9119}, {2, 16384}, {4, 16383}});
    cel[10] = 8;
    return cel;
}

TBytes PhotoCd()
{
    TBytes pcd(0x0E03, 0);
    std::copy_n("PCD_IPI", 7, pcd.begin() + 0x800);
    return pcd;
}

TBytes PspOnHugeCanvas()
{
    // A small RLE layer on a canvas patched to 16384 x 16383 (width and height at byte 50).
    TBytes psp = ReadBytes(std::string(LUMBRISK_FIXTURES) + "/formats/psp5_rle.psp");
    const uint8_t size[] = {0x00, 0x40, 0x00, 0x00, 0xFF, 0x3F, 0x00, 0x00};
    std::copy(std::begin(size), std::end(size), psp.begin() + 50);
    return psp;
}

TBytes RawExchange()
{
    TBytes raw;
    PutLE(raw, 16384, 4);
    PutLE(raw, 16383, 4);
    return raw;
}

struct TClaim {
    const char* FileName;
    std::function<TBytes()> Make;
    uint64_t Limit;
    const char* Size;  // "W x H" as the message gives it
};

TEST(PictureLimitsBeforeDecoding, EveryFormatClaimingTooMuchIsRefusedFromItsHeader)
{
    const TClaim claims[] = {
        {"bitmap.bmp", [] { return Bitmap(16384, 16383, 24, 0, {}); }, kDefaultLimit, "16384 x 16383"},
        {"frame.jpg", [] { return JpegHeaders(16384, 16383); }, kDefaultLimit, "16384 x 16383"},
        {"strip.tif", [] { return Tiff(16384, 16383, 8, 3, 2, TBytes(64, 0x80)); }, kDefaultLimit, "16384 x 16383"},
        {"preview.eps", [] { return Eps(Tiff(16384, 16383, 8, 3, 2, TBytes(64, 0x80))); }, kDefaultLimit,
         "16384 x 16383"},
        {"screen.gif", [] { return GifScreen(16384, 16383); }, kDefaultLimit, "16384 x 16383"},
        {"bomb.png", [] { return GreyPngBomb(16384, 16383); }, kDefaultLimit, "16384 x 16383"},
        {"pixels.ppm", [] { return Text("P6\n16384 16383\n255\n"); }, kDefaultLimit, "16384 x 16383"},
        {"window.pcx", Pcx, kDefaultLimit, "16384 x 16383"},
        {"merged.psd", Psd, kDefaultLimit, "16384 x 16383"},
        {"base.pcd", PhotoCd, 1 << 20, "768 x 512"},
        {"runs.tga", Targa, kDefaultLimit, "16384 x 16383"},
        {"canvas.psp", PspOnHugeCanvas, kDefaultLimit, "16384 x 16383"},
        {"rows.cut",
         [] {
             return FieldsLE(6, {{0, 16384}, {2, 16383}});
         },
         kDefaultLimit, "16384 x 16383"},
        {"planes.sgi", Sgi, kDefaultLimit, "16384 x 16383"},
        {"window.rla", Rla, kDefaultLimit, "16384 x 16383"},
        {"animator.cel", Autodesk, kDefaultLimit, "16384 x 16383"},
        {"handed.psktx", RawExchange, kDefaultLimit, "16384 x 16383"},
    };
    ASSERT_EQ(std::size(claims), PictureReaders().size() + 1);  // every reader and the raw exchange file
    for (const TClaim& claim : claims) {
        SCOPED_TRACE(claim.FileName);
        TTempFolder folder;
        const std::string path = folder.Path(claim.FileName);
        WriteBytes(path, claim.Make());
        std::string message;
        const int64_t growth = testing::PeakResidentGrowth([&] {
            TPicture picture;
            TPictureInfo info;
            try {
                LoadPicture(picture, path, false, info, 0, 0, claim.Limit);
                message = "read";
            } catch (const EPictureTooLarge& error) {
                message = error.what();
            } catch (const std::exception& error) {
                message = std::string("another error: ") + error.what();
            }
        });
        EXPECT_EQ(
            message.rfind(std::string("The picture is too large to process (") + claim.Size + " pixels needs about", 0),
            0u)
            << message;
        EXPECT_LT(growth, kPeakAllowance);
    }
}

TEST(PictureLimitsBeforeDecoding, LimitMetByTheWrongReaderDoesNotHideTheRightOne)
{
    // Read as a CUT file, the first bytes "P6\n4" of a small portable pixmap claim 13904 x 13322
    // pixels, over the limit; recognition by content still finds the pixmap and reads it.
    TTempFolder folder;
    const std::string path = folder.Path("small.cut");
    WriteBytes(path, Text("P6\n4 3\n255\n" + std::string(36, '\x80')));
    TPicture picture;
    TPictureInfo info;
    LoadPicture(picture, path, false, info, 0, 0, kDefaultLimit);
    EXPECT_TRUE(info.Sniffed);
    EXPECT_EQ(picture.Bitmap.Width(), 4);
    EXPECT_EQ(picture.Bitmap.Height(), 3);
}

TEST(PictureLimitsBeforeDecoding, PreviewOfAJpegIsHeldAgainstTheLimitToo)
{
    TTempFolder folder;
    const std::string path = folder.Path("frame.jpg");
    WriteBytes(path, JpegHeaders(16384, 16383));
    TPicture picture;
    TPictureInfo info;
    EXPECT_THROW(LoadPicture(picture, path, true, info, 160, 174, kDefaultLimit), EPictureTooLarge);
}

}  // namespace
}  // namespace lumbrisk::test
