/*
 * Refuses picture sizes that are empty or larger than kMaxPicturePixels.
 */
#include "imaging/formats/picture_reader.h"

#include <string>

namespace lumbrisk {

void CheckPictureSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw EPictureRead("The picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    // Division cannot overflow here and is exact for whole numbers: with a limit of 100 and height
    // 7, width 14 passes and 15 is refused.
    if (width > kMaxPicturePixels / height)
        throw EPictureRead("The picture is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is more than " + std::to_string(kMaxPicturePixels));
}

}  // namespace lumbrisk
