// Reader for Kodak Photo CD (PCD) image packs: the 768 × 512 Base image.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PcdReader();

}  // namespace lumbrisk
