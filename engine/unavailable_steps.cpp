/*
 * Names the first pipeline step a pixel run cannot perform; it returns the empty text for every
 * document and profile, so no run is refused.
 */
#include "engine/unavailable_steps.h"

#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

constexpr const char* kNotYet = " not available in this program yet";

}  // namespace

std::string UnavailableRunStep(const TJPEGImage& /*document*/, const TJPEGProfile& /*run*/)
{
    return {};
}

}  // namespace lumbrisk
