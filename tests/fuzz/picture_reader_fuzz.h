// Body shared by the picture reader fuzz targets: the content test on the head of the input,
// then a full read under the given file name (readers that look for a file beside the picture
// use it); a damaged input may only end in EPictureRead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

inline int FuzzPictureReader(const TPictureReader& reader, const uint8_t* data, size_t size,
                             const std::string& fileName = "")
{
    const std::span<const uint8_t> bytes(data, size);
    reader.MatchesContent(bytes.first(std::min<size_t>(size, 4096)));
    try {
        reader.Read(bytes, fileName);
    } catch (const EPictureRead&) {
    }
    return 0;
}

}  // namespace lumbrisk
