// Autodesk Animator CEL and PIC pictures of the original kind: a 32-byte header (id 0x9119,
// 8 bits per pixel, no compression), a 768-byte palette of 6-bit VGA levels, then one byte
// per pixel, top row first. The later chunked kinds (id 0x9500, FLC-style cels) are other
// formats.
#include "imaging/formats/autodesk_reader.h"

#include <array>

#include "common/rounding.h"
#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "Autodesk";
constexpr size_t kHeaderSize = 32;
constexpr size_t kPaletteSize = 768;
constexpr uint16_t kMagic = 0x9119;

class TAutodeskReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 16; }
    std::string_view ClassName() const override { return "TAutodeskGraphic"; }
    std::string_view FormatName() const override { return "Autodesk Animator image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 2> kExtensions{"cel", "pic"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        return head.size() >= 12 && LoadU16LE(head, 0) == kMagic && head[10] == 8 && head[11] == 0;
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        return Header(reader);
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const TPictureSize size = Header(reader);
        const int64_t width = size.Width;
        const int64_t height = size.Height;
        CheckPictureSize(width, height);
        const std::span<const uint8_t> palette = reader.Take(kPaletteSize);
        const std::span<const uint8_t> pixels = reader.Take(static_cast<uint64_t>(width * height));

        // VGA levels 0..63 times 4, as the hardware's DAC scale; out-of-range levels clip.
        const auto level = [&](size_t offset) { return static_cast<uint8_t>(ClampValue(palette[offset] * 4, 0, 255)); };
        TDecodedPicture picture{NewPictureBitmap(width, height), 8};
        for (int64_t y = 0; y < height; ++y) {
            uint8_t* row = picture.Bitmap.ScanLine(static_cast<int32_t>(y));
            for (int64_t x = 0; x < width; ++x) {
                const size_t entry = 3 * size_t{pixels[y * width + x]};
                PutRgb(row, x, level(entry), level(entry + 1), level(entry + 2));
            }
        }
        return picture;
    }

private:
    // The picture's size; the reader is left at the palette.
    TPictureSize Header(TByteReader& reader) const
    {
        const std::span<const uint8_t> header = reader.Take(kHeaderSize);
        if (!MatchesContent(header))
            reader.Fail("not an Animator picture header");
        const TPictureSize size{LoadU16LE(header, 2), LoadU16LE(header, 4)};
        if (size.Width == 0 || size.Height == 0)
            reader.Fail("the picture is empty");
        return size;
    }
};

}  // namespace

const TPictureReader& AutodeskReader()
{
    static const TAutodeskReader reader;
    return reader;
}

}  // namespace lumbrisk
