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

using TBytes = std::vector<uint8_t>;

constexpr size_t kSmallAllocation = 16 << 20;

void PutLE(TBytes& bytes, uint32_t value, int size)
{
    for (int index = 0; index < size; ++index)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
}

// A bitmap with a 40-byte header and a 16-entry grey palette, followed by `data`.
TBytes Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const TBytes& data)
{
    TBytes bytes = {'B', 'M'};
    const uint32_t dataOffset = 14 + 40 + 16 * 4;
    PutLE(bytes, dataOffset + static_cast<uint32_t>(data.size()), 4);
    PutLE(bytes, 0, 4);
    PutLE(bytes, dataOffset, 4);
    for (uint32_t value : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        PutLE(bytes, value, 4);
    PutLE(bytes, 1, 2);
    PutLE(bytes, bits, 2);
    for (uint32_t value : {compression, static_cast<uint32_t>(data.size()), 2835u, 2835u, 16u, 0u})
        PutLE(bytes, value, 4);
    for (uint32_t index = 0; index < 16; ++index)
        PutLE(bytes, index * 0x111111u, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A little-endian TIFF of one strip holding `data`, with the given sample layout.
TBytes Tiff(uint32_t width, uint32_t height, uint16_t bitsPerSample, uint16_t samples, uint16_t photometric,
            const TBytes& data)
{
    TBytes bytes = {'I', 'I', 42, 0};
    PutLE(bytes, 8, 4);
    struct TEntry {
        uint16_t Tag, Type;
        uint32_t Value;
    };
    const uint32_t dataOffset = 8 + 2 + 9 * 12 + 4;
    const TEntry entries[] = {{256, 4, width},      {257, 4, height}, {258, 3, bitsPerSample},
                              {259, 3, 1},          {262, 3, photometric}, {273, 4, dataOffset},
                              {277, 3, samples},    {278, 4, height}, {279, 4, static_cast<uint32_t>(data.size())}};
    PutLE(bytes, 9, 2);
    for (const TEntry& entry : entries) {
        PutLE(bytes, entry.Tag, 2);
        PutLE(bytes, entry.Type, 2);
        PutLE(bytes, 1, 4);
        PutLE(bytes, entry.Value, 4);
    }
    PutLE(bytes, 0, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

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
