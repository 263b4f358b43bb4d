// Reader for SGI images (.sgi, .rgb, .rgba, .bw).
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& SgiReader();

}  // namespace lumbrisk
