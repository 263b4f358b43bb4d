// The document's metadata slots and the APPn/COM segments they come from and go to.
//
// Slot n (0..15) holds the payloads of the source's APPn segments joined by "@@@VTX@@@";
// slot 16 its comments joined by CR LF. Which slots are written again is the keep mask's
// choice: bit n keeps APPn, bit 16 keeps the comments.
//
// A comment longer than one segment is written over several COM segments in a row: split at a
// line break where one lies in reach (the break itself is left out, as the reader puts CR LF
// between segments), else cut as full as a segment allows without splitting a UTF-8 sequence.
// Such cut pieces are at least kContinuedCommentLength bytes long, line pieces are shorter,
// so the reader knows which neighbours to join without a line break.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/jpeg_error.h"
#include "codec/jpeg_types.h"

namespace lumbrisk {

constexpr int kMetadataSlotCount = 17;
constexpr int kCommentSlot = 16;
constexpr std::string_view kSegmentSeparator = "@@@VTX@@@";

// The most payload bytes one segment holds (the 16-bit length counts itself).
constexpr size_t kMaxSegmentPayload = 65533;
// A COM segment at least this long, followed directly by another, continues into it. Cutting
// at a UTF-8 boundary gives up at most 3 bytes of a full segment.
constexpr size_t kContinuedCommentLength = kMaxSegmentPayload - 3;

using TMetadataSlots = std::array<std::string, kMetadataSlotCount>;

// Appends each kept segment to its slot, in file order; a COM segment that continues the one
// before it is appended without the CR LF.
void GatherMarkers(const std::vector<TMarkerSegment>& segments, TMetadataSlots& slots);

// True when an APP1 payload is at least 8 bytes long and starts with "EXIF" in any letter case.
bool IsEXIFPayload(std::string_view payload);

// True when slot 1 starts with an EXIF payload.
bool HasEXIF(const TMetadataSlots& slots);

// The COM segments' payloads for one comment text: one piece when it fits a segment.
std::vector<std::string> SplitComment(std::string_view comment);

// The segments to write after the library's own header: the kept APPn segments in slot order,
// then the comment (the own comment, with the kept comments after it when they are kept) in
// as many COM segments as it needs. An APPn payload longer than a segment is left out with a
// warning.
std::vector<TMarkerSegment> MarkersToWrite(const TMetadataSlots& slots, uint32_t keepMask,
                                           const std::string& ownComment, TWarningList* warnings);

// Whether the JFIF APP0 is written: not when a kept EXIF segment stands in slot 1.
bool WritesJFIF(const TMetadataSlots& slots, uint32_t keepMask);

}  // namespace lumbrisk
