// Files whose header claims a picture near the pixel limit while holding only a few bytes:
// each must be refused before the reader allocates for the picture. This program replaces
// the global operator new to record the largest single request, so the tests see what was
// allocated, not only that an error came out in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "imaging/formats/bmp_reader.h"
#include "imaging/formats/eps_reader.h"
#include "imaging/formats/gif_reader.h"
#include "imaging/formats/tiff_reader.h"
#include "tests/imaging/crafted_pictures.h"
#include "tests/imaging/own_readers_support.h"

namespace {

std::atomic<size_t> gLargestRequest{0};

void* Allocate(size_t size)
{
    size_t largest = gLargestRequest.load();
    while (size > largest && !gLargestRequest.compare_exchange_weak(largest, size)) {
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size)
{
    return Allocate(size);
}
void* operator new[](size_t size)
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

namespace lumbrisk::test {
namespace {

constexpr size_t kSmallAllocation = 16 << 20;

// The fuzzer's find: a 48-byte GIF whose screen is 11269 x 12291 pixels.
TBytes GifOnLargeScreen()
{
    return {'G',  'I',  'F',  '8',  '9',  'a',  0x05, 0x2C, 0x03, 0x30, 0x91, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x3C, 0x60, 0x1E, 0x78, 0xB4, 0x3C, 0xB4, 0x0E, 0x5A, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
            0x03, 0x00, 0x00, 0x02, 0x09, 0x44, 0xA8, 0x11, 0xA1, 0x46, 0x84, 0x1A, 0x11, 0xAA, 0x00, 0x3B};
}

struct TClaim {
    std::string Name;
    const TPictureReader& Reader;
    TBytes Bytes;
};

TEST(ClaimedSize, TinyFilesClaimingHugePicturesAllocateNothingBig)
{
    static const TBmpReader bmp;
    static const TTiffReader tiff;
    static const TGifReader gif;
    const TBytes fewRuns = {255, 7, 255, 7, 0, 0, 0, 1};
    // A small RLE layer on a canvas patched to 16384 x 16384 (width and height at byte 50).
    TBytes hugeCanvas = LoadBytes(FormatFixtures() / "psp5_rle.psp");
    for (size_t offset : {50, 54})
        for (uint8_t byte : {0x00, 0x40, 0x00, 0x00})
            hugeCanvas.at(offset++) = byte;
    const TClaim claims[] = {
        {"bmp rle8 16384 x 16384", bmp, Bitmap(16384, 16384, 8, 1, fewRuns)},
        {"bmp rle4 16384 x 16384, top-down", bmp, Bitmap(16384, -16384, 4, 2, fewRuns)},
        {"bmp rle8 only an end of bitmap", bmp, Bitmap(20000, 10000, 8, 1, {0, 1})},
        {"psp canvas 16384 x 16384 around a small layer", PspReader(), hugeCanvas},
        {"gif screen 11269 x 12291 around a 5 x 3 frame, found by the fuzzer", gif, GifOnLargeScreen()},
        {"tiff 4 x 50331648 found by the fuzzer", tiff, Tiff(4, 50331648, 8, 1, 1, TBytes(40, 0x80))},
        {"tiff 16384 x 16384 rgb", tiff, Tiff(16384, 16384, 8, 3, 2, TBytes(64, 0x80))},
    };
    for (const TClaim& claim : claims) {
        SCOPED_TRACE(claim.Name);
        gLargestRequest = 0;
        EXPECT_THROW(claim.Reader.Read(claim.Bytes, ""), EPictureRead);
        EXPECT_LT(gLargestRequest.load(), kSmallAllocation);
    }
}

TEST(ClaimedSize, RunLengthBitmapsAtTheBestRatioStillRead)
{
    // 1000 x 300 in runs of 255 and an end of line per row: close to the bound, and real.
    TBytes data;
    for (int row = 0; row < 300; ++row) {
        for (int run = 0; run < 3; ++run)
            data.insert(data.end(), {255, static_cast<uint8_t>(row % 16)});
        data.insert(data.end(), {235, 3, 0, 0});
    }
    data.insert(data.end(), {0, 1});
    const TDecodedPicture picture = TBmpReader().Read(Bitmap(1000, 300, 8, 1, data), "");
    EXPECT_EQ(picture.Bitmap.Width(), 1000);
    EXPECT_EQ(picture.Bitmap.ScanLine(0)[3 * 999], 3 * 0x11);  // bottom-up: the top row is stored last
}

TEST(ClaimedSize, EpsPreviewWithOverflowingSampleLayoutIsAReadError)
{
    // 65535 samples of 65535 bits: their product overflows an int. Found through the EPS reader.
    const TBytes preview = Tiff(2, 2, 65535, 65535, 2, TBytes(64, 0x80));
    TBytes eps = {0xC5, 0xD0, 0xD3, 0xC6};
    for (uint32_t value : {0u, 0u, 0u, 0u, 30u, static_cast<uint32_t>(preview.size())})
        PutLE(eps, value, 4);
    eps.insert(eps.end(), {0xFF, 0xFF});
    eps.insert(eps.end(), preview.begin(), preview.end());
    try {
        TEpsReader().Read(eps, "");
        FAIL() << "read";
    } catch (const EPictureRead& error) {
        EXPECT_NE(std::string(error.what()).find("sample layout"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace lumbrisk::test
