// Reader for Photoshop (PSD) documents: the merged image only.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PsdReader();

}  // namespace lumbrisk
