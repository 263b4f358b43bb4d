// Body shared by the picture reader fuzz targets: the content test on the head of the input,
// the size from the header, then a full read under the given file name (readers that look for a
// file beside the picture use it); a damaged input may only end in EPictureRead, and a picture
// that reads has the size its header gave (the loader weighs that size against the limits
// before it decodes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

inline int FuzzPictureReader(const TPictureReader& reader, const uint8_t* data, size_t size,
                             const std::string& fileName = "")
{
    const std::span<const uint8_t> bytes(data, size);
    reader.MatchesContent(bytes.first(std::min<size_t>(size, 4096)));
    std::optional<TPictureSize> claimed;
    try {
        claimed = reader.ReadSize(bytes, fileName);
    } catch (const EPictureRead&) {
    }
    try {
        const TDecodedPicture picture = reader.Read(bytes, fileName);
        if (!claimed || claimed->Width != picture.Bitmap.Width() || claimed->Height != picture.Bitmap.Height())
            __builtin_trap();
    } catch (const EPictureRead&) {
    }
    return 0;
}

}  // namespace lumbrisk
