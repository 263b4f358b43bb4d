// Reader for ZSoft Paintbrush (PCX) pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& PcxReader();

}  // namespace lumbrisk
