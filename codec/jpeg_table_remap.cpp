/*
 * Finds which quantization table ids a stream's DQT segments define and, when ids 4 or 5 appear,
 * patches a copy so that those ids become free ids 0..3 in the DQT and frame header segments.
 * WalkSegments is the shared scanner: it hands each complete length-bearing segment to a visitor
 * and skips entropy-coded data after SOS. RemapTableIds runs it twice: first over the input to
 * plan the mapping, then over its own copy to rewrite bytes in place.
 */
#include "codec/jpeg_table_remap.h"

namespace lumbrisk {
namespace {

constexpr uint8_t MarkerPrefix = 0xFF;
constexpr uint8_t MarkerSOI = 0xD8, MarkerEOI = 0xD9, MarkerSOS = 0xDA, MarkerDQT = 0xDB, MarkerTEM = 0x01;

// These markers carry no length field: SOI, EOI, TEM and RST0..7.
bool IsStandalone(uint8_t marker)
{
    return marker == MarkerSOI || marker == MarkerEOI || marker == MarkerTEM || (marker >= 0xD0 && marker <= 0xD7);
}

bool IsFrameHeader(uint8_t marker)
{
    // SOF0..SOF15, excluding DHT, JPG and DAC, which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A marker segment: marker byte, offset of its payload (after the length field) and payload size.
struct TSegment {
    uint8_t Marker;
    size_t Payload;
    size_t Size;
};

// Calls visit for every complete segment with a length field, in stream order.
template <typename VisitorType>
void WalkSegments(std::span<const uint8_t> bytes, VisitorType&& visit)
{
    size_t position = 0;
    const size_t size = bytes.size();
    while (position + 1 < size) {
        if (bytes[position] != MarkerPrefix) {
            ++position;
            continue;
        }
        const uint8_t marker = bytes[position + 1];
        // FF FF is fill and FF 00 is not a marker, so both advance a single byte and rescan.
        if (marker == MarkerPrefix || marker == 0x00) {
            ++position;
            continue;
        }
        position += 2;
        if (IsStandalone(marker)) {
            if (marker == MarkerEOI)
                return;
            continue;
        }
        // A truncated length field or segment ends the walk, so visitors only see segments that
        // lie wholly in the span. The length counts its own two bytes: 00 43 gives a 65-byte
        // payload.
        if (position + 2 > size)
            return;
        const size_t length = (size_t{bytes[position]} << 8) | bytes[position + 1];
        if (length < 2 || position + length > size)
            return;
        visit(TSegment{marker, position + 2, length - 2});
        position += length;
        // The scan stops at the next FF not followed by 00 or D0..D7, leaving that marker for the
        // outer loop.
        if (marker == MarkerSOS) {
            // Entropy-coded data: FF 00 is a stuffed byte, FF D0..D7 a restart marker.
            while (position + 1 < size && !(bytes[position] == MarkerPrefix && bytes[position + 1] != 0x00 &&
                                            !(bytes[position + 1] >= 0xD0 && bytes[position + 1] <= 0xD7)))
                ++position;
        }
    }
}

}  // namespace

TTableIdRemap RemapTableIds(std::span<const uint8_t> bytes)
{
    TTableIdRemap result;
    std::array<bool, 16> defined{};
    WalkSegments(bytes, [&](const TSegment& segment) {
        if (segment.Marker != MarkerDQT)
            return;
        size_t offset = 0;
        while (offset < segment.Size) {
            // The low nibble of the head byte is the id; a high nibble of 0 means 64 one-byte
            // values, otherwise the entry has 128 bytes.
            const uint8_t head = bytes[segment.Payload + offset];
            defined[head & 0x0F] = true;
            offset += 1 + ((head >> 4) != 0 ? 128 : 64);
        }
    });
    bool needed = false;
    int freeId = 0;
    // Ids 0..3 keep their number; ids 4 and 5 each take the lowest undefined id below 4. For
    // example, defined {0, 1, 4, 5} gives 4→2 and 5→3.
    for (int id = 0; id < 6; ++id) {
        if (!defined[id])
            continue;
        if (id < 4) {
            result.LibraryIdOf[id] = id;
            continue;
        }
        while (freeId < 4 && defined[freeId])
            ++freeId;
        // With all four low ids in use, Bytes stays empty and the library reads the stream
        // unchanged.
        if (freeId == 4)
            return result;  // no room: the library will report the bogus index
        result.LibraryIdOf[id] = freeId++;
        needed = true;
    }
    if (!needed)
        return result;

    result.Bytes.assign(bytes.begin(), bytes.end());
    auto rewrite = [&](uint8_t& field) {
        const int id = field & 0x0F;
        if (id >= 4 && id < 6 && result.LibraryIdOf[id] >= 0)
            field = static_cast<uint8_t>((field & 0xF0) | result.LibraryIdOf[id]);
    };
    WalkSegments(result.Bytes, [&](const TSegment& segment) {
        uint8_t* payload = result.Bytes.data() + segment.Payload;
        if (segment.Marker == MarkerDQT) {
            size_t offset = 0;
            while (offset < segment.Size) {
                const uint8_t head = payload[offset];
                rewrite(payload[offset]);
                offset += 1 + ((head >> 4) != 0 ? 128 : 64);
            }
        } else if (IsFrameHeader(segment.Marker) && segment.Size >= 6) {
            const size_t components = payload[5];
            for (size_t c = 0; c < components && 6 + 3 * c + 2 < segment.Size; ++c)
                rewrite(payload[6 + 3 * c + 2]);
        }
    });
    return result;
}

}  // namespace lumbrisk
