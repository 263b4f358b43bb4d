// APP1 payloads of any shape through marker gathering, the EXIF reading and rewriting of the
// document and the lossless turn's pixel-size patch: nothing may crash, and a rewritten EXIF
// segment must still fit one segment.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/exif_document.h"
#include "engine/jpeg_image.h"
#include "engine/lossless_transform.h"
#include "engine/metadata_markers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    const std::vector<uint8_t> payload(data, data + size);
    TJPEGImage document;
    GatherMarkers({{MarkerAPP0 + 1, payload},
                   {MarkerCOM, {data, data + std::min<size_t>(size, 16)}},
                   {MarkerAPP0 + 1, {'X', 'M', 'P'}}},
                  document.Metadata());
    ReadEXIFResolution(document);
    if (document.Settings().OrientationCode() > 3)
        std::abort();
    const std::string before = document.Metadata()[1];
    const uint32_t width = size > 0 ? data[0] * 97u + 1 : 1;
    TMetadataSlots slots = document.Metadata();
    UpdateEXIF(document, slots, width, 65537);
    if (document.Metadata()[1] != before)
        std::abort();
    const std::string& after = slots[1];
    // The EXIF piece and the pieces after it, which a rewrite must leave alone.
    auto split = [](const std::string& slot) {
        const size_t separator = slot.find(kSegmentSeparator);
        return std::pair{slot.substr(0, separator), separator == std::string::npos ? "" : slot.substr(separator)};
    };
    if (after != before) {
        const auto [exifAfter, restAfter] = split(after);
        const auto [exifBefore, restBefore] = split(before);
        // A payload that cannot be rewritten may be left out, the pieces after it staying.
        const bool dropped = after == (restBefore.empty() ? "" : restBefore.substr(kSegmentSeparator.size()));
        if (!dropped && (exifAfter.size() > 65533 || restAfter != restBefore))
            std::abort();
    }
    (void)ListEXIFTags(document);
    (void)MarkersToWrite(document.Metadata(), 0x1FFFF, "own", &document.Warnings());

    std::vector<uint8_t> patched = payload;
    AdjustEXIFPixelSize(patched, width, 4242);
    if (patched.size() != payload.size())
        std::abort();
    return 0;
}
