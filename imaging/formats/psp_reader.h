// Reader for Paint Shop Pro (PSP) images: the first raster layer on its canvas.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PspReader();

}  // namespace lumbrisk
