// Reader for Autodesk Animator CEL/PIC (0x9119 kind) pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& AutodeskReader();

}  // namespace lumbrisk
