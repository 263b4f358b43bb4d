// Shared pieces of the own format reader tests: the readers under test, fixture files and a
// plain RGB form of decoded pictures for comparison.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/formats/autodesk_reader.h"
#include "imaging/formats/cut_reader.h"
#include "imaging/formats/pcd_reader.h"
#include "imaging/formats/pcx_reader.h"
#include "imaging/formats/psd_reader.h"
#include "imaging/formats/psp_reader.h"
#include "imaging/formats/rla_reader.h"
#include "imaging/formats/sgi_reader.h"
#include "imaging/formats/targa_reader.h"

namespace lumbrisk::test {

// The order is fixed and matters: OwnReaderForExtension returns the first reader listing an
// extension, and the content tests walk all nine in this order.
inline std::array<const TPictureReader*, 9> OwnReaders()
{
    return {&PcxReader(), &PsdReader(), &PcdReader(), &TargaReader(),   &PspReader(),
            &CutReader(), &SgiReader(), &RlaReader(), &AutodeskReader()};
}

// Returns null when no reader lists the extension; the match is exact, so "PCX" would not find the
// reader listing "pcx".
inline const TPictureReader* OwnReaderForExtension(const std::string& extension)
{
    for (const TPictureReader* reader : OwnReaders())
        for (std::string_view known : reader->Extensions())
            if (known == extension)
                return reader;
    return nullptr;
}

inline std::filesystem::path FormatFixtures()
{
    // LUMBRISK_FIXTURES must be defined by the build, or this header does not compile.
    return std::filesystem::path(LUMBRISK_FIXTURES) / "formats";
}

inline std::vector<uint8_t> LoadBytes(const std::filesystem::path& path)
{
    // A missing file leaves the stream failed, so the result is an empty vector rather than an
    // error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TRgbImage {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Rgb;  // red, green, blue per pixel, top row first
};

// A binary PPM with maxval 255, as the fixture script writes them.
inline TRgbImage LoadPpm(const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = LoadBytes(path);
    // The header is parsed from at most the first 64 bytes, which holds the magic, width, height
    // and maxval of the fixtures.
    std::istringstream header(std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64)));
    std::string magic;
    int maxValue = 0;
    TRgbImage image;
    header >> magic >> image.Width >> image.Height >> maxValue;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maxValue, 255);
    // Exactly one whitespace byte follows maxval: for "P6\n2 1\n255\n" the stream stops at the
    // final newline, at position 10, so pixels start at 11.
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    image.Rgb.assign(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.end());
    // A short or long pixel block is reported here, and LargestDifference later gives 256 for it.
    EXPECT_EQ(image.Rgb.size(), size_t(3) * image.Width * image.Height) << path;
    return image;
}

inline TRgbImage RgbOf(const TBitmap& bitmap)
{
    TRgbImage image{bitmap.Width(), bitmap.Height(), {}};
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Scan lines hold blue, green, red per pixel; pushing bytes 2, 1, 0 turns them into
            // the red, green, blue order of TRgbImage.
            image.Rgb.push_back(row[3 * x + 2]);
            image.Rgb.push_back(row[3 * x + 1]);
            image.Rgb.push_back(row[3 * x]);
        }
    }
    return image;
}

// The largest difference of any channel, or 256 when the sizes differ.
inline int LargestDifference(const TRgbImage& left, const TRgbImage& right)
{
    // 256 is one more than any possible channel difference, so unequal sizes can never pass a
    // tolerance check.
    if (left.Width != right.Width || left.Height != right.Height || left.Rgb.size() != right.Rgb.size())
        return 256;
    int largest = 0;
    for (size_t index = 0; index < left.Rgb.size(); ++index)
        largest = std::max(largest, std::abs(int{left.Rgb[index]} - int{right.Rgb[index]}));
    return largest;
}

inline std::span<const uint8_t> HeadOf(const std::vector<uint8_t>& bytes)
{
    // Content tests see at most the first 4096 bytes, as a reader would when only the head of a
    // file is at hand.
    return {bytes.data(), std::min<size_t>(bytes.size(), 4096)};
}

}  // namespace lumbrisk::test
