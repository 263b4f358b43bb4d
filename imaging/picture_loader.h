// The picture loader: every picture file that enters the program is read here. The reader is
// chosen by the file name's extension; when that read fails, by the file's content. The raw
// exchange file is read and then deleted. The file is read into memory once and its bytes
// handed to the readers of imaging/formats/ (TFileBytes).
//
// Limits are applied here, once for every format: before a reader decodes a pixel, the size
// its header gives is held against the pixel cap and the caller's working-memory limit
// (picture_limits.h), so a small file claiming a huge picture costs no more than its header.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imaging/file_bytes.h"
#include "imaging/picture.h"
#include "imaging/picture_info.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

// Reads `fileName` into `picture` and fills `info` (cleared first). Throws EPictureRead with
// the message of the read by extension when no way reads the file. `preview`, `boxWidth` and
// `boxHeight` choose the decode scale of a JPEG shown in a preview box of that size.
// A file larger than `memoryLimit` bytes is refused before it is read, and a picture whose
// working memory would pass it before it is decoded (when no reader reads the file within the
// limit); both with EPictureTooLarge.
void LoadPicture(TPicture& picture, const std::string& fileName, bool preview, TPictureInfo& info, int32_t boxWidth,
                 int32_t boxHeight, uint64_t memoryLimit = kNoWorkingMemoryLimit);
// The same, without a preview, for `fileName` already read into `file`, so a caller that
// looked at the bytes first does not read the file again.
void LoadPicture(TPicture& picture, const TFileBytes& file, const std::string& fileName, TPictureInfo& info,
                 uint64_t memoryLimit = kNoWorkingMemoryLimit);

// Content recognition: a Windows bitmap ("BM"), then a JPEG (FF D8), then the reader whose
// content test accepts the first bytes, each held against the limits before it decodes. Each
// try's failure is swallowed; none when nothing reads the file, or the file cannot be read at all.
std::optional<TPicture> SniffPicture(const std::string& fileName, uint64_t memoryLimit = kNoWorkingMemoryLimit);
std::optional<TPicture> SniffPicture(std::span<const uint8_t> bytes, const std::string& fileName,
                                     uint64_t memoryLimit = kNoWorkingMemoryLimit);

}  // namespace lumbrisk
