// Steps of the encoding pipeline that this program cannot carry out yet. A run that would
// need one fails with a text naming it, so no result ever silently ignores part of what its
// parameters ask for.
#pragma once

#include <string>

namespace lumbrisk {

class TJPEGImage;
struct TJPEGProfile;

// The text naming the first step of a pixel run (Free or Original mode) with the working
// profile `run` that is not available, or an empty text when the run can do all it asks.
std::string UnavailableRunStep(const TJPEGImage& document, const TJPEGProfile& run);

}  // namespace lumbrisk
