// Reader for SGI image pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& SgiReader();

}  // namespace lumbrisk
