/*
 * Applies the red-eye pixel rule to one spot: RedEyeSquare clips the spot's square,
 * InsideRedEyeCircle picks the pixels in it, and CorrectRedEyeSpot restores the whole square from
 * the source before passing the circle's pixels through RemoveRedEye.
 */
#include "imaging/red_eye.h"

#include <algorithm>
#include <cstring>

#include "common/rounding.h"

namespace lumbrisk {
namespace {

uint8_t RoundedByte(long double value)
{
    return static_cast<uint8_t>(RoundHalfEven(value));
}

}  // namespace

void RemoveRedEye(uint8_t* blueGreenRed)
{
    const long double blue = blueGreenRed[0];
    const long double green = blueGreenRed[1];
    const long double red = blueGreenRed[2];
    const int64_t luma = RoundHalfEven(0.299L * red + 0.587L * green + 0.114L * blue);
    // With R = 20 and G = B = 5, Y = round(9.485) = 9, which is below round(13.6) = 14, so the
    // pixel is not kept; 9 ≤ round(13.4) = 13 then turns it grey, round(4.41) = 4.
    if (luma < 20 && luma >= RoundHalfEven(0.68L * red))
        return;
    if (luma <= RoundHalfEven(0.67L * red)) {
        const uint8_t grey = RoundedByte(0.49L * static_cast<long double>(luma));
        std::memset(blueGreenRed, grey, 3);
    } else if (luma <= RoundHalfEven(0.76L * red)) {
        std::memset(blueGreenRed, static_cast<uint8_t>(luma), 3);
    } else if (luma <= RoundHalfEven(0.86L * red)) {
        blueGreenRed[2] = RoundedByte(0.9L * red);
    }
}

TRect RedEyeSquare(const TRedEyeSpot& spot, int32_t width, int32_t height)
{
    // Adding 1 makes right and bottom exclusive; a spot at (2, 2) with radius 5 covers columns
    // 0..7.
    TRect square{std::max(spot.X - spot.Radius, 0), std::max(spot.Y - spot.Radius, 0),
                 std::min(spot.X + spot.Radius + 1, width), std::min(spot.Y + spot.Radius + 1, height)};
    if (square.IsEmpty())
        return {};
    return square;
}

bool InsideRedEyeCircle(int32_t offsetX, int32_t offsetY, int32_t radius)
{
    // distance < r − 0.5, squared and doubled to stay in integers
    const int64_t twiceLimit = 2 * static_cast<int64_t>(radius) - 1;
    const int64_t squared = static_cast<int64_t>(offsetX) * offsetX + static_cast<int64_t>(offsetY) * offsetY;
    return twiceLimit > 0 && 4 * squared < twiceLimit * twiceLimit;
}

void RestoreRedEyeSquare(const TBitmapView& source, const TBitmapView& after, const TRedEyeSpot& spot)
{
    const TRect square = RedEyeSquare(spot, source.Width, source.Height);
    for (int32_t y = square.Top; y < square.Bottom; ++y)
        std::memcpy(after.Row(y) + 3 * square.Left, source.Row(y) + 3 * square.Left,
                    3 * static_cast<size_t>(square.Width()));
}

void CorrectRedEyeSpot(const TBitmapView& source, const TBitmapView& after, const TRedEyeSpot& spot)
{
    // Restoring first makes the result depend only on the source, so correcting the same spot
    // twice gives the same pixels as correcting it once.
    RestoreRedEyeSquare(source, after, spot);
    const TRect square = RedEyeSquare(spot, source.Width, source.Height);
    for (int32_t y = square.Top; y < square.Bottom; ++y) {
        uint8_t* pixel = after.Row(y) + 3 * square.Left;
        for (int32_t x = square.Left; x < square.Right; ++x, pixel += 3)
            if (InsideRedEyeCircle(x - spot.X, y - spot.Y, spot.Radius))
                RemoveRedEye(pixel);
    }
}

}  // namespace lumbrisk
