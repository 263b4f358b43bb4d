// The document's metadata slots and the APPn/COM segments they come from and go to.
//
// Slot n (0..15) holds the payloads of the source's APPn segments joined by "@@@VTX@@@";
// slot 16 its comments joined by CR LF. Which slots are written again is the keep mask's
// choice: bit n keeps APPn, bit 16 keeps the comments.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/codec/jpeg_types.h"

namespace lumbrisk {

constexpr int kMetadataSlotCount = 17;
constexpr int kCommentSlot = 16;
constexpr std::string_view kSegmentSeparator = "@@@VTX@@@";

using TMetadataSlots = std::array<std::string, kMetadataSlotCount>;

// Appends each kept segment to its slot, in file order.
void GatherMarkers(const std::vector<TMarkerSegment>& segments, TMetadataSlots& slots);

// True when slot 1 is at least 8 bytes long and starts with "EXIF" in any letter case.
bool HasEXIF(const TMetadataSlots& slots);

// The segments to write after the library's own header: the kept APPn segments in slot order,
// then at most one COM segment (the own comment, with the kept comments after it when they
// are kept).
std::vector<TMarkerSegment> MarkersToWrite(const TMetadataSlots& slots, uint32_t keepMask,
                                           const std::string& ownComment);

// Whether the JFIF APP0 is written: not when a kept EXIF segment stands in slot 1.
bool WritesJFIF(const TMetadataSlots& slots, uint32_t keepMask);

}  // namespace lumbrisk
