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

TEST(MetadataMarkers, GatherJoinsSegmentsPerSlotInFileOrder)
{
    auto segment = [](int code, std::string text) { return TMarkerSegment{code, {text.begin(), text.end()}}; };
    TMetadataSlots slots;
    GatherMarkers({segment(MarkerAPP0 + 2, "A"), segment(MarkerCOM, "C1"), segment(MarkerAPP0 + 2, "B"),
                   segment(0xD0, "skipped"), segment(MarkerCOM, "C2"), segment(MarkerAPP0 + 15, "Z")},
                  slots);
    EXPECT_EQ(slots[2], "A@@@VTX@@@B");
    EXPECT_EQ(slots[kCommentSlot], "C1\r\nC2");
    EXPECT_EQ(slots[15], "Z");
    EXPECT_TRUE(slots[0].empty());
}

TEST(MetadataMarkers, CommentSegmentCombinations)
{
    struct Case { std::string kept; uint32_t mask; std::string own; std::string expected; bool written; };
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
        const std::vector<TMarkerSegment> segments = MarkersToWrite(slots, c.mask, c.own);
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
    const std::vector<TMarkerSegment> kept = MarkersToWrite(slots, 0x2004, "");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(Text(kept[0]), "A");
    EXPECT_EQ(Text(kept[1]), "B");
    EXPECT_EQ(kept[2].Code, MarkerAPP0 + 13);
    EXPECT_TRUE(HasEXIF(slots));
    EXPECT_TRUE(WritesJFIF(slots, kDefaultKeepJPEGDataMask));
    EXPECT_FALSE(WritesJFIF(slots, 0x2));
    slots[1] = "exif";
    EXPECT_FALSE(HasEXIF(slots));  // shorter than 8 bytes
}

}  // namespace
}  // namespace lumbrisk
