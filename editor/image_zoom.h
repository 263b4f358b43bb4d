// The image window's zoom rules as pure numbers: command steps, the zoom slider's scale, the
// automatic and fitting zooms, and the scroll position that centres a picture point. Zooms are
// percentages of the source size; every rounding is to the nearest integer, halves to even.
#pragma once

namespace lumbrisk {

inline constexpr int kMinimumZoom = 10;
inline constexpr int kMaximumZoom = 300;

// The "Zoom In" command is offered below the maximum, "Zoom Out" above the minimum.
inline bool CanZoomIn(int zoom)
{
    return zoom < kMaximumZoom;
}
inline bool CanZoomOut(int zoom)
{
    return zoom > kMinimumZoom;
}

// Below 100 the steps are the fractions 1/n (50, 33, 25 ... 10), from 100 up whole hundreds.
// A zoom between two steps goes to the nearest step past it (150 and 250 both round to 2
// hundreds, so 150 zooms in to 300 and out to 100).
int ZoomInStep(int zoom);
int ZoomOutStep(int zoom);

// The zoom slider runs 0..100 with 100 % at 50: positions 0..20 cover 300..200, 20..50 cover
// 200..100 and 50..100 cover 100..10.
int SliderPositionToZoom(int position);
// The zoom is clamped to 10..300 first.
int ZoomToSliderPosition(int zoom);

// The automatic initial scale of a picture in a client area: 100 when the picture fits in
// either direction, else the larger of the two fitting zooms plus one percent. Pictures
// without a size keep 100.
int AutomaticInitialZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

// The zoom that fits the picture into the client area in both directions; 0 when the picture
// has no size (nothing to fit).
int FitZoom(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

// The size of a control showing `pictureSize` source pixels at `zoom`.
int ControlLength(int zoom, int pictureSize);

// How many times (0..3) the result may be halved when it is decoded for a view at `zoom`: a
// picture held at 1/2, 1/4 or 1/8 of its size still shows every pixel of the zooms at or below
// that scale, which the views would otherwise take from halved copies of the full picture.
int ResultDecodeHalvings(int zoom);

// The point of the picture at the centre of a view along one axis, as a fraction of the
// control: (min(control, client) / 2 + scroll) / control; 0.5 for a control without size.
double CentreFraction(int controlSize, int clientSize, int scrollPosition);

// The scroll position that puts `fraction` of the control at the client's centre, never
// below 0 (the view clamps the upper end to its range).
int ScrollPositionForCentre(int controlSize, int clientSize, double fraction);

}  // namespace lumbrisk
