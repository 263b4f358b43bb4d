/*
 * The image window's zoom arithmetic as free functions with no shared state. Every rounding goes
 * through Round, which works on long double and rounds halves to even.
 */
#include "editor/image_zoom.h"

#include <algorithm>

#include "common/rounding.h"

namespace lumbrisk {

namespace {

int Round(long double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

}  // namespace

int ZoomInStep(int zoom)
{
    if (zoom < 100) {
        // Below 100 the zoom is read as 1/divisor and steps to 1/(divisor − 1): 33 gives divisor
        // 3, so the result is 100/2 = 50. The max prevents a zero divisor: 67 gives divisor 1, so
        // the result is 100.
        const int divisor = Round(100.0L / zoom);
        return Round(100.0L / std::max(1, divisor - 1));
    }
    // 150 rounds half to even to 2, giving 300. 120 rounds to 1, giving 200.
    return Round(zoom / 100.0L) * 100 + 100;
}

int ZoomOutStep(int zoom)
{
    if (zoom <= 100) {
        const int divisor = Round(100.0L / zoom);
        // 25 gives divisor 4, so the result is 100/5 = 20. 100 gives divisor 1, so the result is
        // 50.
        return Round(100.0L / (divisor + 1));
    }
    // The max keeps the result at 100 or more: 130 rounds to 1, and max(1, 0) times 100 is 100.
    return std::max(1, Round(zoom / 100.0L) - 1) * 100;
}

int SliderPositionToZoom(int position)
{
    if (position >= 50)
        return 100 - Round((position - 50) * 1.8L);
    if (position < 20)
        return 300 - 5 * position;
    return 200 - Round((position - 20) * 3.33L);
}

int ZoomToSliderPosition(int zoom)
{
    zoom = ClampValue(zoom, kMinimumZoom, kMaximumZoom);
    if (zoom >= 200)
        return 20 - Round((zoom - 200) * 0.2L);
    // For example, 10 gives 105.5 − 5.56 ≈ 99.9, which rounds to 100. 99 gives exactly 50.5, which
    // rounds to 50.
    if (zoom < 100)
        return Round(105.5L - zoom / 1.8L);
    return 50 - Round((zoom - 100) * 0.3L);
}

int AutomaticInitialZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth < 1 || pictureHeight < 1)
        return 100;
    const int zoomX = Round(static_cast<long double>(clientWidth) / pictureWidth * 100);
    const int zoomY = Round(static_cast<long double>(clientHeight) / pictureHeight * 100);
    const int larger = std::max(zoomX, zoomY);
    return larger < 100 ? larger + 1 : 100;
}

int FitZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth < 1 || pictureHeight < 1)
        return 0;
    const long double scale = std::min(static_cast<long double>(clientWidth) / pictureWidth,
                                       static_cast<long double>(clientHeight) / pictureHeight);
    return Round(scale * 100);
}

int ControlLength(int zoom, int pictureSize)
{
    return Round(static_cast<long double>(zoom) * pictureSize / 100);
}

int ResultDecodeHalvings(int zoom)
{
    // The decoder's smallest scale is 1/8.
    int halvings = 0;
    // 2 << halvings is 2, 4, then 8. Zoom 25 passes at 50 and 100 and fails at 200, giving 2.
    while (halvings < 3 && zoom * (2 << halvings) <= 100)
        ++halvings;
    return halvings;
}

double CentreFraction(int controlSize, int clientSize, int scrollPosition)
{
    if (controlSize <= 0)
        return 0.5;
    return (std::min(controlSize, clientSize) / 2.0 + scrollPosition) / controlSize;
}

int ScrollPositionForCentre(int controlSize, int clientSize, double fraction)
{
    // For example, control 2000, fraction 0.5 and client 400 give 1000 − 200 = 800.
    return std::max(0, Round(static_cast<long double>(controlSize) * fraction) - clientSize / 2);
}

}  // namespace lumbrisk
