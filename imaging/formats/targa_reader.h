// Reader for Truevision Targa (TGA) pictures.
#pragma once

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

const TPictureReader& TargaReader();

}  // namespace lumbrisk
