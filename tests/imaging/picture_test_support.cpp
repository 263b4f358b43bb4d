/*
 * Builds and compares the pixel data the picture tests work with. Pictures are plain RGB byte runs
 * with rows from the top: RgbOf takes them out of a 24-bit TBitmap, TestPattern and PalettePattern
 * generate them, and EncodePpm turns one into a PPM for ImageMagick. DecodeWithImageMagick reads
 * ImageMagick's decode back so that MaxDifference can compare it. TTempFolder owns a fresh folder,
 * which it deletes with its contents.
 */
#include "picture_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace lumbrisk::test {

TRgbPicture RgbOf(const TBitmap& bitmap)
{
    TRgbPicture picture{bitmap.Width(), bitmap.Height(), {}};
    picture.Rgb.reserve(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 3);
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            // Bitmap bytes run blue, green, red, so they are reversed here. The 3-byte stride
            // assumes a 24-bit bitmap.
            picture.Rgb.push_back(row[3 * x + 2]);
            picture.Rgb.push_back(row[3 * x + 1]);
            picture.Rgb.push_back(row[3 * x]);
        }
    }
    return picture;
}

TRgbPicture TestPattern(int32_t width, int32_t height)
{
    TRgbPicture picture{width, height, {}};
    picture.Rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Keeps the top four bits of the hash, so the noise runs from 0 to 15.
            const uint32_t noise = (static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) >> 28;
            // Dividing by width − 1 makes the last column reach 255 (x = 8 of 9 gives 8 × 255 /
            // 8). std::max keeps a one-pixel width from dividing by zero.
            picture.Rgb.push_back(static_cast<uint8_t>(x * 255 / std::max(width - 1, 1)));
            picture.Rgb.push_back(static_cast<uint8_t>(y * 255 / std::max(height - 1, 1)));
            picture.Rgb.push_back(static_cast<uint8_t>(((x + y) * 7 + noise) & 0xFF));
        }
    return picture;
}

TRgbPicture PalettePattern(int32_t width, int32_t height, int32_t colors)
{
    TRgbPicture picture{width, height, {}};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The index lies in 0 .. colors − 1, so colors must be positive. For example, x = 4
            // and y = 2 give 1 + 10 + 1 = 12, taken modulo colors.
            const int32_t index = (x / 3 + y * 5 + (x * y) % 7) % colors;
            // 37 is odd, so red alone tells apart every index below 256.
            picture.Rgb.push_back(static_cast<uint8_t>(index * 37));
            picture.Rgb.push_back(static_cast<uint8_t>(255 - index * 11));
            picture.Rgb.push_back(static_cast<uint8_t>((index * 97) & 0xFF));
        }
    return picture;
}

std::vector<uint8_t> EncodePpm(const TRgbPicture& picture)
{
    // Binary P6 with a maximum of 255. Rgb must hold Width × Height × 3 bytes.
    const std::string header =
        "P6\n" + std::to_string(picture.Width) + " " + std::to_string(picture.Height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), picture.Rgb.begin(), picture.Rgb.end());
    return bytes;
}

int MaxDifference(const TRgbPicture& first, const TRgbPicture& second)
{
    if (first.Width != second.Width || first.Height != second.Height || first.Rgb.size() != second.Rgb.size())
        return 256;
    int largest = 0;
    for (size_t index = 0; index < first.Rgb.size(); ++index)
        largest = std::max(largest, std::abs(int{first.Rgb[index]} - int{second.Rgb[index]}));
    return largest;
}

TTempFolder::TTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumbrisk-pictures-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, hence the writable buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    Folder_ = pattern;
}

TTempFolder::~TTempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(Folder_, ignored);
}

std::string TTempFolder::Path(std::string_view name) const
{
    return Folder_ + "/" + std::string(name);
}

void WriteBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    // Opening truncates the file, so writing to a path again replaces its old content.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool RunShell(const std::string& command)
{
    // Any non-zero status counts as failure.
    return std::system(command.c_str()) == 0;
}

TRgbPicture DecodeWithImageMagick(const std::string& path)
{
    // PPM output carries the size with the pixels; flattening puts any alpha on white.
    const std::string output = path + ".reference.ppm";
    // [0] takes only the first frame.
    if (!RunShell("convert '" + path + "[0]' -background white -flatten -depth 8 -type TrueColor ppm:'" + output + "'"))
        throw std::runtime_error("ImageMagick cannot read " + path);
    const std::vector<uint8_t> bytes = ReadBytes(output);
    int width = 0, height = 0, maximum = 0, consumed = 0;
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    // %n records where the header ended, and the one whitespace byte after the maximum is skipped
    // next. For "P6\n9 5\n255\n", consumed is 10 and the pixels start at 11.
    if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3 || maximum != 255)
        throw std::runtime_error("unexpected reference output for " + path);
    TRgbPicture picture{width, height, {}};
    const size_t start = static_cast<size_t>(consumed) + 1;
    picture.Rgb.assign(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.end());
    return picture;
}

}  // namespace lumbrisk::test
