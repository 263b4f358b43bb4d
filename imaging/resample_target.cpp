/*
 * Turns a profile's size request into a pixel size and builds the 24-bit bitmap to resample into.
 * ComputeTargetSize does the unit conversion and keeps the aspect; NoResizeNeeded and
 * CreateResampleTarget each call it and then decide whether to skip the resampling or allocate the
 * target.
 */
#include "imaging/resample_target.h"

#include <string>

#include "common/rounding.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

namespace {

int32_t Rounded(long double value)
{
    // Rounding is done on a long double and the result clamped, so a value outside the 32-bit
    // range becomes INT32_MIN or INT32_MAX rather than wrapping.
    return static_cast<int32_t>(ClampValue<int64_t>(RoundHalfEven(value), INT32_MIN, INT32_MAX));
}

int32_t PercentOf(int32_t sourceDimension, int32_t percent)
{
    // Halves go to even: 50 % of 333 is 166.5 and gives 166.
    return Rounded(static_cast<long double>(sourceDimension) * percent / 100);
}

}  // namespace

TTargetSize ComputeTargetSize(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight)
{
    TTargetSize size{sourceWidth, sourceHeight};
    if (sourceWidth < 1 || sourceHeight < 1)
        return size;  // no aspect ratio to keep: a picture of no pixels is never resized
    const float aspect = static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight);
    if (request.Purpose == rpThumbnail) {
        const float box = static_cast<float>(request.Width) / static_cast<float>(request.Height);
        // A box proportionally wider than the picture makes height the limit: a 1600×1200 source
        // in a 400×100 box gets height 100 and width 133. Otherwise width limits: a 200×200 box
        // gives width 200 and, below, height 150.
        if (box >= aspect) {
            size.Height = request.HeightUnits == ruPercent ? PercentOf(sourceHeight, request.Height) : request.Height;
            size.Width = Rounded(static_cast<long double>(aspect) * size.Height);
            return size;
        }
        size.Width = request.WidthUnits == ruPercent ? PercentOf(sourceWidth, request.Width) : request.Width;
    } else {
        size.Width = request.Width;
        size.Height = request.Height;
        if (request.WidthUnits == ruPercent)
            size.Width = PercentOf(sourceWidth, size.Width);
        if (request.HeightUnits == ruPercent)
            size.Height = PercentOf(sourceHeight, size.Height);
        // At 300 DPI, 3500 thousandths gives 1050 pixels.
        if (request.WidthUnits == ruInches) {
            size.Width = Rounded(static_cast<long double>(request.HorzDPI) * size.Width / 1000);
            size.Height = Rounded(static_cast<long double>(request.VertDPI) * size.Height / 1000);
        }
        // With both fields 0 the width stays 0 and the height derived below is 0 too, giving a 0×0
        // target.
        if (size.Width == 0)
            size.Width = Rounded(static_cast<long double>(aspect) * size.Height);
        if (size.Height != 0)
            return size;
    }
    size.Height = Rounded(static_cast<long double>(size.Width) / aspect);
    return size;
}

bool NoResizeNeeded(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight)
{
    const TTargetSize size = ComputeTargetSize(request, sourceWidth, sourceHeight);
    // In 64 bits: the fields may hold any 32-bit value, and two large ones overflow the sum.
    if (static_cast<int64_t>(size.Width) + size.Height == 0)
        return true;
    if (request.Purpose == rpThumbnail)
        return size.Width >= sourceWidth && size.Height >= sourceHeight;
    // A request field of 0 counts as matching, because its size was derived from the other
    // dimension.
    return (request.Width == 0 || size.Width == sourceWidth) && (request.Height == 0 || size.Height == sourceHeight);
}

TBitmap CreateResampleTarget(const TResampleSizeRequest& request, int32_t sourceWidth, int32_t sourceHeight,
                             TRowOrder order)
{
    const TTargetSize size = ComputeTargetSize(request, sourceWidth, sourceHeight);
    const int32_t width = size.Width < 0 ? 0 : size.Width;
    const int32_t height = size.Height < 0 ? 0 : size.Height;
    // The product is taken in 64 bits, so two large dimensions cannot overflow before the cap is
    // checked.
    if (static_cast<int64_t>(width) * height > kMaxPicturePixels)
        throw EPictureTooLarge("The resampled picture would be too large (" + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels)");
    return TBitmap(width, height, TPixelFormat::pf24bit, order);
}

}  // namespace lumbrisk
