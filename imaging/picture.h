// A loaded picture: the 24-bit working bitmap together with the reader that produced it.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"
#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

struct TPicture {
    TBitmap Bitmap;
    const TPictureReader* Reader = nullptr;  // none: the picture holds no graphic
    int32_t BitsPerPixel = 0;                // the depth the file stores, as the reader saw it

    bool HasGraphic() const { return Reader != nullptr && !Bitmap.Empty(); }
};

}  // namespace lumbrisk
