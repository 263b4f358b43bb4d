// Lossless turns of a JPEG stream: the quantized coefficients are moved block by block, so
// the picture is rotated without decoding and re-quantizing it.
//
// Partial edge blocks are not trimmed: blocks of an incomplete iMCU at the edge that a mirror
// would move are only transposed (quarter turns) or mirrored in the other direction (half
// turn), as the library's transformation module does, so results match it byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/jpeg_coefficients.h"
#include "engine/profile.h"

namespace lumbrisk {

class TJPEGImage;

enum class TLosslessTransform : uint8_t { None, Rotate90, Rotate270, Rotate180 };

// A Rotate item with value 1 turns clockwise, 2 counter-clockwise, 3 by a half turn; any other
// entry is no transformation.
TLosslessTransform TransformOfEntry(const TModifierEntry& entry);

// The coefficients turned; quarter turns swap the size and transpose sampling factors and
// quantization tables.
TCoefficientImage TransformCoefficients(const TCoefficientImage& image, TLosslessTransform transform);

// Corrects the pixel size that the Exif sub-directory of an EXIF APP1 payload ("Exif\0\0"
// first) states, in place and without moving anything; a structure it cannot follow is left
// alone.
void AdjustEXIFPixelSize(std::vector<uint8_t>& payload, uint32_t width, uint32_t height);

// The stream turned: every APPn and COM segment is kept except the JFIF or Adobe segment that
// the output writes itself; an EXIF segment standing first keeps the output free of a JFIF
// segment and gets its pixel size corrected. Throws EJPEG.
std::vector<uint8_t> TransformJPEGStream(std::span<const uint8_t> bytes, TLosslessTransform transform,
                                         bool optimizeCoding, TWarningList* warnings = nullptr);

// The document whose stream the lossless mode reads: the source document, or the document
// itself when it has none.
TJPEGImage& LosslessSourceOf(TJPEGImage& document);

// Turns the stream of the document's source (intoSource) or of the document itself by the
// entry, with the document's optimized-coding switch. On success the stream is replaced
// through a fresh holder and true returned; on failure the old stream stays.
bool TransformLossless(TJPEGImage& document, const TModifierEntry& entry, bool intoSource);

}  // namespace lumbrisk
