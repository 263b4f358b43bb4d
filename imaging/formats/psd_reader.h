// Reader for Photoshop (PSD), merged image pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PsdReader();

}  // namespace lumbrisk
