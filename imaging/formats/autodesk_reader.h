// Reader for the original Autodesk Animator CEL and PIC pictures (id 0x9119).
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& AutodeskReader();

}  // namespace lumbrisk
