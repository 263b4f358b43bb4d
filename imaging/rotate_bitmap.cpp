/*
 * Builds a new 24-bit bitmap by reading, for every destination pixel, the one source pixel the
 * rotation code maps to and copying its three bytes. Quarter turns swap width and height; the half
 * turn and the mirror keep them.
 */
#include "imaging/rotate_bitmap.h"

#include <stdexcept>

namespace lumbrisk {

TBitmap RotateBitmap(const TBitmapView& source, int32_t code, TRowOrder order)
{
    if (code < rcClockwise || code > rcMirror)
        throw std::invalid_argument("unknown rotation code");
    if (source.PixelFormat != static_cast<uint8_t>(TPixelFormat::pf24bit))
        throw std::invalid_argument("rotation needs a 24-bit picture");
    const int32_t width = source.Width;
    const int32_t height = source.Height;
    const bool quarter = code == rcClockwise || code == rcCounterClockwise;
    TBitmap result(quarter ? height : width, quarter ? width : height, TPixelFormat::pf24bit, order);
    for (int32_t y = 0; y < result.Height(); ++y) {
        uint8_t* destination = result.ScanLine(y);
        for (int32_t x = 0; x < result.Width(); ++x) {
            int32_t sourceX, sourceY;
            switch (code) {
            // Destination (x, y) reads source (y, height − 1 − x): a 4 × 3 source gives a 3 × 4
            // result whose pixel (0, 0) is source pixel (0, 2).
            case rcClockwise:
                sourceX = y;
                sourceY = height - 1 - x;
                break;
            case rcCounterClockwise:
                sourceX = width - 1 - y;
                sourceY = x;
                break;
            case rcHalfTurn:
                sourceX = width - 1 - x;
                sourceY = height - 1 - y;
                break;
            // Only rcMirror reaches here, since codes outside 1..4 were refused above; each row is
            // read back to front.
            default:
                sourceX = width - 1 - x;
                sourceY = y;
                break;
            }
            const uint8_t* pixel = source.Row(sourceY) + 3 * sourceX;
            destination[3 * x] = pixel[0];
            destination[3 * x + 1] = pixel[1];
            destination[3 * x + 2] = pixel[2];
        }
    }
    return result;
}

}  // namespace lumbrisk
