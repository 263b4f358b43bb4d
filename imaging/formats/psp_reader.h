// Reader for Paint Shop Pro (PSP), first raster layer pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PspReader();

}  // namespace lumbrisk
