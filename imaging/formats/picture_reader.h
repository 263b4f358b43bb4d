// One interface for every picture format reader. Each reader lives in its own file
// (imaging/formats/<format>_reader.*), knows its extensions and a cheap content test on the
// first bytes of a file, tells the picture's size from its header alone, and reads a whole file
// held in memory into a 24-bit working bitmap. The readers are listed once, in the registry
// table (reader_registry.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

// A picture that cannot be read: damaged, truncated, unsupported or too large.
class EPictureRead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The size a header gives, in pixels, before anything is decoded.
struct TPictureSize {
    int64_t Width = 0;
    int64_t Height = 0;
};

struct TDecodedPicture {
    TBitmap Bitmap;             // 24-bit, rows in either order
    int32_t BitsPerPixel = 24;  // the depth the file stores (greyscale JPEG 8, GIF at most 8, ...)
};

class TPictureReader {
public:
    virtual ~TPictureReader() = default;
    // Position in the reader class table, 1..16 (1 Windows bitmap, 2 JPEG, ...).
    virtual uint8_t FormatIndex() const = 0;
    // Class name of the table ("TPNGGraphic") and the format description shown to the user.
    virtual std::string_view ClassName() const = 0;
    virtual std::string_view FormatName() const = 0;
    // Lower-case extensions without the dot.
    virtual std::span<const std::string_view> Extensions() const = 0;
    // True when the first bytes of a file (as many as the file has, up to 4096) are this
    // format's. A reader that cannot be recognised by content answers false.
    virtual bool MatchesContent(std::span<const uint8_t> head) const = 0;
    // The size of the picture Read gives, from the header only: nothing is allocated for the
    // pixels, so the picture can be weighed against the limits before it is decoded. Throws
    // EPictureRead when the header is damaged or not this format's; the size is not checked
    // against any limit here.
    virtual TPictureSize ReadSize(std::span<const uint8_t> bytes, const std::string& fileName) const = 0;
    // Reads the whole file's bytes; fileName serves readers that consult a companion file.
    // Throws EPictureRead on any damage; never reads outside `bytes`.
    virtual TDecodedPicture Read(std::span<const uint8_t> bytes, const std::string& fileName) const = 0;
};

// Throws EPictureRead when width × height is not positive or exceeds kMaxPicturePixels.
void CheckPictureSize(int64_t width, int64_t height);

}  // namespace lumbrisk
