// Reader for Wavefront RLA pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& RlaReader();

}  // namespace lumbrisk
