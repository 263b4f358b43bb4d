/*
 * Moves APPn and COM payloads into the metadata slots when a stream is read, and turns the slots
 * back into segments when one is written. Reading joins repeated payloads of a slot with
 * kSegmentSeparator and comments with CR LF. Writing splits each slot at the same separator and
 * cuts long comments with SplitComment. Both directions rely on kContinuedCommentLength, so that
 * cut comment pieces are joined again without a line break.
 */
#include "engine/metadata_markers.h"

#include <cctype>

namespace lumbrisk {

namespace {

std::vector<uint8_t> BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

bool IsUTF8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

void GatherMarkers(const std::vector<TMarkerSegment>& segments, TMetadataSlots& slots)
{
    // This flag says whether the previous segment was a full-length COM. Any segment that is
    // neither APPn nor COM clears it, so only directly adjacent COM segments are joined without CR
    // LF.
    bool continuesComment = false;
    for (const TMarkerSegment& segment : segments) {
        int slot;
        std::string_view separator;
        if (segment.Code == MarkerCOM) {
            slot = kCommentSlot;
            separator = continuesComment ? "" : "\r\n";
        } else if (segment.Code >= MarkerAPP0 && segment.Code <= MarkerAPP0 + 15) {
            // Codes APP0 to APP0 + 15 map to slots 0 to 15; an APP1 segment, for example, lands in
            // slot 1.
            slot = segment.Code - MarkerAPP0;
            separator = kSegmentSeparator;
        } else {
            continuesComment = false;
            continue;
        }
        // The first payload of a slot gets no separator, so a slot never begins with one.
        if (!slots[slot].empty())
            slots[slot] += separator;
        slots[slot].append(segment.Payload.begin(), segment.Payload.end());
        // A COM of 65530 bytes (kContinuedCommentLength) or more makes the next COM append
        // directly. A shorter one makes the next comment start on a new line.
        continuesComment = segment.Code == MarkerCOM && segment.Payload.size() >= kContinuedCommentLength;
    }
}

bool IsEXIFPayload(std::string_view payload)
{
    // Only the first four bytes are compared, and only after the length check. Converting through
    // unsigned char keeps toupper defined for bytes above 127.
    if (payload.size() < 8)
        return false;
    static constexpr std::string_view kExif = "EXIF";
    for (size_t i = 0; i < kExif.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(payload[i])) != kExif[i])
            return false;
    return true;
}

bool HasEXIF(const TMetadataSlots& slots)
{
    return IsEXIFPayload(slots[1]);
}

std::vector<std::string> SplitComment(std::string_view comment)
{
    std::vector<std::string> pieces;
    while (comment.size() > kMaxSegmentPayload) {
        // The last line break that leaves a piece shorter than a cut one; the rest is never
        // empty, as the text is longer than a segment.
        const size_t lineBreak = comment.rfind("\r\n", kContinuedCommentLength - 1);
        // A break at position 0 would give an empty piece, so in that case the text is cut by size
        // instead.
        if (lineBreak != std::string_view::npos && lineBreak > 0) {
            pieces.emplace_back(comment.substr(0, lineBreak));
            comment.remove_prefix(lineBreak + 2);
            continue;
        }
        size_t cut = kMaxSegmentPayload;
        // The cut steps back while it would land on a UTF-8 continuation byte, so no multi-byte
        // sequence is split. It never goes below kContinuedCommentLength, which keeps every cut
        // piece recognisable as continued. Example: if bytes 65533 and 65532 are continuation
        // bytes, the cut becomes 65531.
        while (cut > kContinuedCommentLength && IsUTF8Continuation(comment[cut]))
            --cut;
        pieces.emplace_back(comment.substr(0, cut));
        comment.remove_prefix(cut);
    }
    pieces.emplace_back(comment);
    return pieces;
}

std::vector<TMarkerSegment> MarkersToWrite(const TMetadataSlots& slots, uint32_t keepMask,
                                           const std::string& ownComment, TWarningList* warnings)
{
    std::vector<TMarkerSegment> segments;
    for (int slot = 0; slot < 16; ++slot) {
        // A slot is skipped when its keep bit is clear or it is empty. Slot 16, the comments, is
        // handled after this loop.
        if ((keepMask & (uint32_t{1} << slot)) == 0 || slots[slot].empty())
            continue;
        std::string_view rest = slots[slot];
        for (;;) {
            // Splitting at the separator restores the separate segments that GatherMarkers joined.
            // When no separator is found, npos as the substr length takes the whole rest.
            const size_t separator = rest.find(kSegmentSeparator);
            const std::string_view piece = rest.substr(0, separator);
            // An oversized piece is dropped. Without a warning list the drop is silent.
            if (piece.size() <= kMaxSegmentPayload)
                segments.push_back({MarkerAPP0 + slot, BytesOf(piece)});
            else if (warnings != nullptr)
                warnings->Add("An APP" + std::to_string(slot) + " segment of " + std::to_string(piece.size()) +
                              " bytes does not fit a segment and was left out");
            if (separator == std::string_view::npos)
                break;
            rest.remove_prefix(separator + kSegmentSeparator.size());
        }
    }
    const bool keepComments = (keepMask & (uint32_t{1} << kCommentSlot)) != 0;
    std::string comment;
    if (keepComments && !slots[kCommentSlot].empty()) {
        // The own comment goes in front of the kept ones. Without an own comment the kept ones
        // stand alone: a leading empty line would otherwise grow by one at every re-encode.
        comment = ownComment.empty() ? slots[kCommentSlot] : ownComment + "\r\n" + slots[kCommentSlot];
    } else {
        comment = ownComment;
    }
    // An empty combined comment writes no COM segment at all.
    if (!comment.empty())
        for (const std::string& piece : SplitComment(comment))
            segments.push_back({MarkerCOM, BytesOf(piece)});
    return segments;
}

bool WritesJFIF(const TMetadataSlots& slots, uint32_t keepMask)
{
    // Mask bit 2 is the APP1 keep bit. The JFIF segment is left out only when an EXIF payload is
    // both present and kept.
    return !(HasEXIF(slots) && (keepMask & 2u) != 0);
}

}  // namespace lumbrisk
