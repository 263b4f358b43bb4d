#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

void CheckPictureSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        throw EPictureRead("The picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
                           ")");
    // Both factors are checked first so the product below cannot overflow.
    if (width > kMaxPicturePixels || height > kMaxPicturePixels || width * height > kMaxPicturePixels)
        throw EPictureRead("The picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels; at most " + std::to_string(kMaxPicturePixels) + " pixels are read)");
}

}  // namespace lumbrisk
