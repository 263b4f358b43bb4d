// Kodak Photo CD image packs: the uncompressed 768 × 512 Base image at byte 0x30000. It is
// stored as 256 groups of two luma rows followed by one row of each chroma channel at half
// width (chroma shared by 2 × 2 pixels). The orientation byte at 0x0E02 says how the picture
// must be turned to stand upright.
#include "imaging/formats/pcd_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/rounding.h"
#include "imaging/formats/byte_reader.h"
#include "imaging/formats/picture_pixels.h"

namespace lumbrisk {
namespace {

constexpr std::string_view kLabel = "Photo CD";
constexpr size_t kSignatureOffset = 0x800;
constexpr size_t kOrientationOffset = 0x0E02;
constexpr size_t kBaseOffset = 0x30000;
constexpr int32_t kBaseWidth = 768;
constexpr int32_t kBaseHeight = 512;
constexpr size_t kGroupSize = 2 * kBaseWidth + kBaseWidth;  // two luma rows, two half chroma rows

// Photo YCC to RGB: luma and chroma scaled back from their 8-bit codes, then the colour
// difference equations. The result spans 0..346 with 255 at reference white; values above
// are highlights, clipped here.
uint8_t Clip(long double value)
{
    return static_cast<uint8_t>(ClampValue<int64_t>(RoundHalfEven(value), 0, 255));
}

std::array<uint8_t, 3> YccToRgb(uint8_t luma, uint8_t chroma1, uint8_t chroma2)
{
    const long double light = 1.3584L * luma;
    const long double blueDifference = 2.2179L * (int{chroma1} - 156);
    const long double redDifference = 1.8215L * (int{chroma2} - 137);
    return {Clip(light + redDifference), Clip(light - 0.194L * blueDifference - 0.509L * redDifference),
            Clip(light + blueDifference)};
}

class TPcdReader final : public TPictureReader {
public:
    uint8_t FormatIndex() const override { return 9; }
    std::string_view ClassName() const override { return "TPCDGraphic"; }
    std::string_view FormatName() const override { return "Kodak Photo CD image"; }
    std::span<const std::string_view> Extensions() const override
    {
        static constexpr std::array<std::string_view, 1> kExtensions{"pcd"};
        return kExtensions;
    }

    bool MatchesContent(std::span<const uint8_t> head) const override
    {
        return (head.size() >= kSignatureOffset + 7 &&
                std::memcmp(head.data() + kSignatureOffset, "PCD_IPI", 7) == 0) ||
               IsOverviewPack(head);
    }

    TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string&) const override
    {
        const bool turned = IsTurned(Orientation(TByteReader(bytes, kLabel)));
        return {turned ? kBaseHeight : kBaseWidth, turned ? kBaseWidth : kBaseHeight};
    }

    TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string&) const override
    {
        TByteReader reader(bytes, kLabel);
        const int orientation = Orientation(reader);
        const std::span<const uint8_t> base = reader.At(kBaseOffset, kGroupSize * (kBaseHeight / 2));

        const bool turned = IsTurned(orientation);
        TDecodedPicture picture{NewPictureBitmap(turned ? kBaseHeight : kBaseWidth, turned ? kBaseWidth : kBaseHeight),
                                24};
        for (int32_t y = 0; y < kBaseHeight; ++y) {
            const uint8_t* group = base.data() + (y / 2) * kGroupSize;
            const uint8_t* luma = group + (y % 2) * kBaseWidth;
            const uint8_t* chroma1 = group + 2 * kBaseWidth;
            const uint8_t* chroma2 = chroma1 + kBaseWidth / 2;
            for (int32_t x = 0; x < kBaseWidth; ++x) {
                const std::array<uint8_t, 3> rgb = YccToRgb(luma[x], chroma1[x / 2], chroma2[x / 2]);
                // Stored pixel (x, y) lands where the turn puts it: 1 turns a quarter to the
                // left, 2 half way round, 3 a quarter to the right.
                int32_t targetX = x;
                int32_t targetY = y;
                switch (orientation) {
                case 1:
                    targetX = y;
                    targetY = kBaseWidth - 1 - x;
                    break;
                case 2:
                    targetX = kBaseWidth - 1 - x;
                    targetY = kBaseHeight - 1 - y;
                    break;
                case 3:
                    targetX = kBaseHeight - 1 - y;
                    targetY = x;
                    break;
                default: break;
                }
                PutRgb(picture.Bitmap.ScanLine(targetY), targetX, rgb[0], rgb[1], rgb[2]);
            }
        }
        return picture;
    }

private:
    // The quarter turns that stand the picture upright, from an image pack's header.
    static int Orientation(const TByteReader& reader)
    {
        const std::span<const uint8_t> head = reader.At(0, std::min<uint64_t>(reader.Size(), 7));
        if (IsOverviewPack(head))
            throw EPictureRead("Photo CD overview packs are not supported");
        if (std::memcmp(reader.At(kSignatureOffset, 7).data(), "PCD_IPI", 7) != 0)
            reader.Fail("the image pack signature is missing");
        return reader.At(kOrientationOffset, 1)[0] & 3;
    }

    static bool IsTurned(int orientation) { return orientation == 1 || orientation == 3; }

    static bool IsOverviewPack(std::span<const uint8_t> head)
    {
        return head.size() >= 7 && std::memcmp(head.data(), "PCD_OPA", 7) == 0;
    }
};

}  // namespace

const TPictureReader& PcdReader()
{
    static const TPcdReader reader;
    return reader;
}

}  // namespace lumbrisk
