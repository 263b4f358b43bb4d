// The size a resampling asks for: thumbnail fitting or an explicit size in pixels, percent of
// the source or thousandths of an inch, and whether a picture needs resampling at all.
#pragma once

#include <cstdint>

#include "bitmap/bitmap.h"

namespace lumbrisk {

enum TResamplePurpose : int32_t { rpResizedImage = 0, rpThumbnail = 1 };
enum TResampleUnits : int32_t { ruPixels = 0, ruPercent = 1, ruInches = 2 };

// The resampling fields of a profile that decide the size (inches are stored as thousandths,
// 3500 = 3.5 inches; a width or height of 0 is derived from the other keeping the aspect).
struct TResampleSizeRequest {
    int32_t Purpose = rpResizedImage;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t WidthUnits = ruPixels;
    int32_t HeightUnits = ruPixels;
    int32_t HorzDPI = 0;
    int32_t VertDPI = 0;
};

struct TTargetSize {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TTargetSize&, const TTargetSize&) = default;
};

// The target size for a source of sourceWidth × sourceHeight pixels. The aspect ratio is held
// in single precision; sizes round halves to even. A thumbnail box is fitted by the dimension
// that limits; in inches both dimensions are converted with the width's unit.
TTargetSize ComputeTargetSize(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight);

// True when resampling can be skipped: an explicit size equal to the source's in every field
// that is set (both fields 0 means no resize), a thumbnail box the picture already fits, or
// a target of no pixels.
bool NoResizeNeeded(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight);

// A 24-bit bitmap of the target size (contents undefined); a negative dimension becomes 0, so
// resampling into it fails with a clear error. Throws EPictureTooLarge above the pixel cap.
TBitmap CreateResampleTarget(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight,
                             TRowOrder order = TRowOrder::BottomUp);

}  // namespace lumbrisk
