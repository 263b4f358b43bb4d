// The EXIF APP1 payload ("Exif\0\0" and a TIFF structure), read and rewritten through Exiv2.
//
// Nothing here throws: a payload that does not parse leaves the caller's values as they were,
// and a rewrite that does not fit one segment falls back to smaller ones. Exiv2's own log
// lines go to the warnings list the caller names, never to the standard error stream.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/jpeg_error.h"
#include "engine/metadata_markers.h"

namespace lumbrisk {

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

// How a payload was brought up to date, from the best outcome to the worst. Each step is
// taken only when the ones before it cannot give a payload that fits one segment whole.
enum class TEXIFFit : uint8_t {
    Updated,             // every tag of the update set, every other tag kept
    ThumbnailDropped,    // the same without the thumbnail (the second directory and its picture)
    OrientationOnly,     // the payload as it was but for the orientation, set in place
    WithoutOrientation,  // the payload as it was without an orientation tag (none could be set)
    Dropped,             // no payload can be written: the orientation could not be made right
};

struct TFittedEXIF {
    TEXIFFit How = TEXIFFit::Updated;
    std::string Payload;  // empty when dropped
};

// The payload with the resolution, the four size tags and the orientation set, and every other
// tag kept, within one segment. When that does not fit (or the writer would lose a tag), the
// thumbnail is dropped; when that does not help either, the old payload stays with only its
// first directory's Orientation entry set in place, or taken out when it is not one SHORT;
// a payload whose first directory cannot be followed whole is dropped. In every outcome but
// the last the written orientation is the update's or absent, so it never contradicts the
// pixels. Nothing when the payload does not parse.
std::optional<TFittedEXIF> FitEXIFPayload(std::string_view payload, const TEXIFUpdate& update, TWarningList* log);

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
