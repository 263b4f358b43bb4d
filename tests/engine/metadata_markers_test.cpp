/*
 * Tests how marker segments are gathered into per-slot texts and how they are chosen and split
 * again for writing. APP segments are joined within their slot by a separator string and comments
 * by CR LF. A keep mask then selects which slots are written back, with one bit deciding whether
 * the kept comment follows the program's own text. Long comments are split under the segment limit
 * so that gathering them again restores the text exactly.
 */
#include "engine/metadata_markers.h"
#include "engine/profile.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace lumbrisk {
namespace {

std::string Text(const TMarkerSegment& segment)
{
    return {segment.Payload.begin(), segment.Payload.end()};
}

TMarkerSegment Segment(int code, const std::string& text)
{
    return {code, {text.begin(), text.end()}};
}

// Lines of the given length joined by CR LF, up to about `size` bytes.
std::string Lines(size_t size, size_t lineLength)
{
    std::string text;
    // The loop stops only once the text has reached the size, so it can overshoot by up to one
    // line.
    while (text.size() < size) {
        if (!text.empty())
            text += "\r\n";
        // Each line's letter comes from the current text length modulo 26, so neighbouring lines
        // usually differ.
        text += std::string(lineLength, static_cast<char>('a' + text.size() % 26));
    }
    return text;
}

TEST(MetadataMarkers, GatherJoinsSegmentsPerSlotInFileOrder)
{
    TMetadataSlots slots;
    // The slot is the code minus APP0, COM has a slot of its own, and 0xD0 is neither an APP nor a
    // COM code, so it is skipped.
    GatherMarkers({Segment(MarkerAPP0 + 2, "A"), Segment(MarkerCOM, "C1"), Segment(MarkerAPP0 + 2, "B"),
                   Segment(0xD0, "skipped"), Segment(MarkerCOM, "C2"), Segment(MarkerAPP0 + 15, "Z")},
                  slots);
    EXPECT_EQ(slots[2], "A@@@VTX@@@B");
    EXPECT_EQ(slots[kCommentSlot], "C1\r\nC2");
    EXPECT_EQ(slots[15], "Z");
    EXPECT_TRUE(slots[0].empty());
}

TEST(MetadataMarkers, CommentSegmentCombinations)
{
    struct Case {
        std::string kept;
        uint32_t mask;
        std::string own;
        std::string expected;
        bool written;
    };
    // With the 0x10000 bit set, the kept comment follows the own text after a CR LF. Without it,
    // the kept comment is dropped, and an empty own text then writes no segment at all.
    const Case cases[] = {
        {"C1\r\nC2", 0x10000, "O", "O\r\nC1\r\nC2", true},
        {"", 0x10000, "O", "O", true},
        {"", 0, "O", "O", true},
        {"C1", 0, "O", "O", true},
        {"C1", 0, "", "", false},
        {"C1", 0x10000, "", "C1", true},
    };
    for (const Case& c : cases) {
        TMetadataSlots slots;
        slots[kCommentSlot] = c.kept;
        const std::vector<TMarkerSegment> segments = MarkersToWrite(slots, c.mask, c.own, nullptr);
        ASSERT_EQ(segments.size(), c.written ? 1u : 0u) << c.kept << "/" << c.own;
        if (c.written) {
            EXPECT_EQ(segments[0].Code, MarkerCOM);
            EXPECT_EQ(Text(segments[0]), c.expected);
        }
    }
}

TEST(MetadataMarkers, AppSegmentsFollowTheKeepMask)
{
    TMetadataSlots slots;
    slots[1] = "Exif\0\0MM"s;
    slots[2] = "A@@@VTX@@@B";
    slots[13] = "photoshop";
    // The bits 0x4 and 0x2000 keep slots 2 and 13, while slot 1's EXIF is dropped. Slot 2 is split
    // back at its separator into two segments.
    const std::vector<TMarkerSegment> kept = MarkersToWrite(slots, 0x2004, "", nullptr);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(Text(kept[0]), "A");
    EXPECT_EQ(Text(kept[1]), "B");
    EXPECT_EQ(kept[2].Code, MarkerAPP0 + 13);
    EXPECT_TRUE(HasEXIF(slots));
    EXPECT_TRUE(WritesJFIF(slots, kDefaultKeepJPEGDataMask));
    // With only 0x2 set, the EXIF slot is kept and JFIF is not written, as with the EXIF-first
    // stream in the lossless tests.
    EXPECT_FALSE(WritesJFIF(slots, 0x2));
    slots[1] = "exif";
    EXPECT_FALSE(HasEXIF(slots));  // shorter than 8 bytes
}

TEST(MetadataMarkers, LongCommentsSplitIntoSegmentsAndGatherBackWhole)
{
    // "é" is two bytes in UTF-8; placed across the segment limit it must not be cut.
    const std::string accented = std::string(kMaxSegmentPayload - 1, 'x') + "\xC3\xA9" + std::string(10, 'y');
    struct Case {
        const char* name;
        std::string text;
        size_t segments;
    };
    const Case cases[] = {
        {"short", "one line", 1},
        {"exactly one segment", std::string(kMaxSegmentPayload, 'x'), 1},
        {"one byte over", std::string(kMaxSegmentPayload + 1, 'x'), 2},
        {"no line breaks", std::string(3 * kMaxSegmentPayload + 5, 'x'), 4},
        {"many lines", Lines(200000, 70), 4},
        {"a line break at the front only", "\r\n" + std::string(kMaxSegmentPayload + 9, 'x'), 2},
        {"a line break just before the limit", std::string(kMaxSegmentPayload - 1, 'x') + "\r\n", 2},
        {"empty lines", std::string(kMaxSegmentPayload - 10, 'x') + "\r\n\r\n\r\n" + std::string(20, 'y'), 2},
        {"UTF-8 across the limit", accented, 2},
        {"lines longer than a segment", Lines(300000, 100000), 6},
    };
    for (const Case& c : cases) {
        TMetadataSlots slots;
        const std::vector<TMarkerSegment> segments = MarkersToWrite(slots, 0, c.text, nullptr);
        EXPECT_EQ(segments.size(), c.segments) << c.name;
        for (const TMarkerSegment& segment : segments) {
            EXPECT_EQ(segment.Code, MarkerCOM) << c.name;
            // Every piece must be non-empty and within the limit, and gathering the pieces again
            // must give back the exact text, line breaks included.
            EXPECT_LE(segment.Payload.size(), kMaxSegmentPayload) << c.name;
            EXPECT_FALSE(segment.Payload.empty()) << c.name;
        }
        GatherMarkers(segments, slots);
        EXPECT_TRUE(slots[kCommentSlot] == c.text) << c.name;
    }
    const std::vector<std::string> pieces = SplitComment(accented);
    ASSERT_EQ(pieces.size(), 2u);
    // The split comes before the two-byte character, so the first piece holds only
    // kMaxSegmentPayload − 1 bytes.
    EXPECT_EQ(pieces[1], "\xC3\xA9" + std::string(10, 'y'));
}

TEST(MetadataMarkers, OnlyAFullCommentSegmentRightBeforeAnotherContinuesIt)
{
    const std::string full(kMaxSegmentPayload, 'f');
    TMetadataSlots slots;
    // The full segment is followed by an APP1, not a COM, so a CR LF is inserted after it. The 's'
    // segment is one byte short of kContinuedCommentLength, so "own line" also starts a line of
    // its own.
    GatherMarkers({Segment(MarkerCOM, full), Segment(MarkerAPP0 + 1, "X"), Segment(MarkerCOM, "after an APP1"),
                   Segment(MarkerCOM, std::string(kContinuedCommentLength - 1, 's')), Segment(MarkerCOM, "own line")},
                  slots);
    EXPECT_TRUE(slots[kCommentSlot] ==
                full + "\r\nafter an APP1\r\n" + std::string(kContinuedCommentLength - 1, 's') + "\r\nown line");
}

TEST(MetadataMarkers, AppPayloadLongerThanASegmentIsLeftOutWithAWarning)
{
    TMetadataSlots slots;
    slots[2] = "A" + std::string(kSegmentSeparator) + std::string(kMaxSegmentPayload + 1, 'b') +
               std::string(kSegmentSeparator) + "C";
    TWarningList warnings;
    const std::vector<TMarkerSegment> segments = MarkersToWrite(slots, 0x4, "", &warnings);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(Text(segments[0]), "A");
    EXPECT_EQ(Text(segments[1]), "C");
    // The warning's 65534 is kMaxSegmentPayload + 1, so the limit is 65533. Only the oversized
    // middle piece is left out, and "A" and "C" are still written.
    EXPECT_TRUE(warnings.Contains("An APP2 segment of 65534 bytes does not fit a segment and was left out"));
}

}  // namespace
}  // namespace lumbrisk
