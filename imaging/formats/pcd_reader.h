// Reader for Kodak Photo CD (PCD), Base image pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PcdReader();

}  // namespace lumbrisk
