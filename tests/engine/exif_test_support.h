// EXIF payloads made with Exiv2 for the tests, and JPEG streams that carry them.
#pragma once

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codec/jpeg_types.h"
#include "bitmap/bitmap.h"

namespace lumbrisk::exif_test {

// "Exif\0\0" and the structure Exiv2 writes for the tags, in the byte order given.
std::string MakePayload(const Exiv2::ExifData& data, Exiv2::ByteOrder order = Exiv2::littleEndian);

// A camera's kind of EXIF: make, model, exposure facts, a maker note of opaque bytes, a
// thumbnail picture, resolution 300 per inch and the given orientation.
std::string CameraPayload(uint16_t orientation, Exiv2::ByteOrder order = Exiv2::littleEndian);

// The camera's EXIF grown by its maker note to payloadSize bytes (or one byte less, as the
// writer pads values to whole words), with or without the thumbnail.
std::string LargeCameraPayload(uint16_t orientation, size_t payloadSize, bool withThumbnail);

// A hand-made payload of about payloadSize bytes: a long UserComment in the Exif directory and
// the first directory (Orientation, Exif pointer) at the very end, its next-directory offset
// cut off. Exiv2 reads it; nothing can be changed in place in it.
std::string PayloadWithCutFirstDirectory(uint16_t orientation, size_t payloadSize);

// Key → value text of every tag.
std::map<std::string, std::string> TagValues(const std::string& payload);

// The thumbnail bytes the payload carries (empty when none).
std::vector<uint8_t> Thumbnail(const std::string& payload);

// A 4:2:0 JPEG of the picture carrying the segments after SOI, without a JFIF segment.
std::vector<uint8_t> JPEGWithSegments(const TBitmap& picture, const std::vector<TMarkerSegment>& segments,
                                      bool writeJFIF = false);

TMarkerSegment Segment(int code, const std::string& payload);

}  // namespace lumbrisk::exif_test
