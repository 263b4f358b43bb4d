// Reader for Dr. Halo (CUT) pictures; the colours come from the same-named .pal file.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& CutReader();

}  // namespace lumbrisk
