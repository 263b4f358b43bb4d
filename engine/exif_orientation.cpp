/*
 * Maps EXIF orientation tags, orientation codes and Rotate values through arithmetic and small
 * tables, treating out-of-range input as upright.
 */
#include "engine/exif_orientation.h"

#include <array>

namespace lumbrisk {

uint8_t OrientationCodeOfTag(int64_t tagValue)
{
    if (tagValue < 1 || tagValue > 8)
        return 0;
    return static_cast<uint8_t>((tagValue + 1) / 3);
}

int32_t RotationForOrientationCode(uint8_t code)
{
    static constexpr std::array<int32_t, 4> kRotation = {0, 3, 1, 2};
    return code < kRotation.size() ? kRotation[code] : 0;
}

uint16_t OrientationTagToWrite(int32_t rotation, uint8_t code)
{
    // Rows by rotation, columns by code: rotation 1 with code 2 gives tag 1.
    static constexpr std::array<std::array<uint16_t, 4>, 4> kTag = {
        {{1, 3, 6, 8}, {8, 6, 1, 3}, {6, 8, 3, 1}, {3, 1, 8, 6}}};
    if (rotation < 0 || rotation > 3)
        rotation = 0;
    return kTag[rotation][code < 4 ? code : 0];
}

}  // namespace lumbrisk
