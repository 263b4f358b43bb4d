#include "engine/metadata_markers.h"

#include <cctype>

namespace lumbrisk {

namespace {

std::vector<uint8_t> BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

}  // namespace

void GatherMarkers(const std::vector<TMarkerSegment>& segments, TMetadataSlots& slots)
{
    for (const TMarkerSegment& segment : segments) {
        int slot;
        std::string_view separator;
        if (segment.Code == MarkerCOM) {
            slot = kCommentSlot;
            separator = "\r\n";
        } else if (segment.Code >= MarkerAPP0 && segment.Code <= MarkerAPP0 + 15) {
            slot = segment.Code - MarkerAPP0;
            separator = kSegmentSeparator;
        } else {
            continue;
        }
        if (!slots[slot].empty())
            slots[slot] += separator;
        slots[slot].append(segment.Payload.begin(), segment.Payload.end());
    }
}

bool HasEXIF(const TMetadataSlots& slots)
{
    const std::string& slot = slots[1];
    if (slot.size() < 8)
        return false;
    static constexpr std::string_view kExif = "EXIF";
    for (size_t i = 0; i < kExif.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(slot[i])) != kExif[i])
            return false;
    return true;
}

std::vector<TMarkerSegment> MarkersToWrite(const TMetadataSlots& slots, uint32_t keepMask,
                                           const std::string& ownComment)
{
    std::vector<TMarkerSegment> segments;
    for (int slot = 0; slot < 16; ++slot) {
        if ((keepMask & (uint32_t{1} << slot)) == 0 || slots[slot].empty())
            continue;
        std::string_view rest = slots[slot];
        for (;;) {
            const size_t separator = rest.find(kSegmentSeparator);
            segments.push_back({MarkerAPP0 + slot, BytesOf(rest.substr(0, separator))});
            if (separator == std::string_view::npos)
                break;
            rest.remove_prefix(separator + kSegmentSeparator.size());
        }
    }
    const bool keepComments = (keepMask & (uint32_t{1} << kCommentSlot)) != 0;
    if (keepComments && !slots[kCommentSlot].empty()) {
        // The own comment goes in front of the kept ones. Without an own comment the kept ones
        // stand alone: a leading empty line would otherwise grow by one at every re-encode.
        const std::string payload = ownComment.empty() ? slots[kCommentSlot]
                                                       : ownComment + "\r\n" + slots[kCommentSlot];
        segments.push_back({MarkerCOM, BytesOf(payload)});
    } else if (!ownComment.empty()) {
        segments.push_back({MarkerCOM, BytesOf(ownComment)});
    }
    return segments;
}

bool WritesJFIF(const TMetadataSlots& slots, uint32_t keepMask)
{
    return !(HasEXIF(slots) && (keepMask & 2u) != 0);
}

}  // namespace lumbrisk
