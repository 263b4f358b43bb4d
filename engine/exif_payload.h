// The EXIF APP1 payload ("Exif\0\0" and a TIFF structure), read and rewritten through Exiv2.
//
// Nothing here throws: a payload that does not parse, or that could not be written back
// whole, leaves the caller's values as they were. Exiv2's own log lines go to the warnings
// list the caller names, never to the standard error stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/jpeg_error.h"

namespace lumbrisk {

// The most payload bytes one APP1 segment holds.
constexpr size_t kMaxSegmentPayload = 65533;

// Values an EXIF payload may state. Reading overrides only what the payload holds.
struct TEXIFFacts {
    uint8_t DensityUnit = 1;  // 0 none, 1 per inch, 2 per centimetre (the tag's value − 1)
    uint16_t XDensity = 96;
    uint16_t YDensity = 96;
    uint8_t OrientationCode = 0;
};

// Takes resolution, resolution unit and orientation code from the payload. Returns false, with
// the facts untouched, when it does not parse.
bool ReadEXIFFacts(std::string_view payload, TEXIFFacts& facts, TWarningList* log);

// The tags a result states about itself.
struct TEXIFUpdate {
    uint8_t DensityUnit = 1;
    uint16_t XDensity = 96;
    uint16_t YDensity = 96;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint16_t Orientation = 1;
};

// The payload with the resolution, the four size tags and the orientation set; every other tag
// is kept. Nothing when the payload does not parse, when the writer would drop any tag, or
// when the result would not fit one segment.
std::optional<std::string> UpdateEXIFPayload(std::string_view payload, const TEXIFUpdate& update,
                                             TWarningList* log);

struct TEXIFTag {
    std::string Key;   // the reader's full key, "Exif.Image.Orientation"
    std::string Name;  // the tag name, "Orientation"
    std::string Text;  // the reader's text of the value, "top, left"
};

// Every tag in payload order; empty when the payload does not parse.
std::vector<TEXIFTag> ListEXIFPayloadTags(std::string_view payload, TWarningList* log);

// Sends Exiv2's log lines of this thread to a warnings list while it lives (nullptr drops
// them). The handler is installed once for the process; other threads keep their own target.
class TExiv2LogCapture {
public:
    explicit TExiv2LogCapture(TWarningList* warnings);
    ~TExiv2LogCapture();
    TExiv2LogCapture(const TExiv2LogCapture&) = delete;
    TExiv2LogCapture& operator=(const TExiv2LogCapture&) = delete;

private:
    TWarningList* Previous_;
};

}  // namespace lumbrisk
