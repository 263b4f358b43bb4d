/*
 * Implements the checked reads of TByteReader over a span held in memory. Every integer read goes
 * through Take, which calls Require before slicing, so a short buffer ends in ThrowDamaged with
 * the reader's format label instead of an out-of-range access. Seek and At check their offsets
 * themselves, and At leaves the position where it was.
 */
#include "imaging/formats/byte_reader.h"

namespace lumbrisk {

void ThrowDamaged(std::string_view formatLabel, std::string_view problem)
{
    std::string message = "Damaged ";
    message += formatLabel;
    message += " file: ";
    message += problem;
    throw EPictureRead(message);
}

void TByteReader::Seek(uint64_t offset)
{
    // The end of the buffer is itself a valid position: seeking to exactly Size() succeeds and
    // leaves Remaining() at zero.
    if (offset > Bytes_.size())
        Fail("an offset points past the end of the file (" + std::to_string(offset) + " of " +
             std::to_string(Bytes_.size()) + " bytes)");
    Position_ = static_cast<size_t>(offset);
}

void TByteReader::Require(uint64_t count, std::string_view what) const
{
    if (count > Remaining())
        Fail(std::string(what) + " is cut short at byte " + std::to_string(Bytes_.size()));
}

uint8_t TByteReader::U8()
{
    return Take(1)[0];
}

uint16_t TByteReader::U16LE()
{
    return LoadU16LE(Take(2), 0);
}

uint16_t TByteReader::U16BE()
{
    return LoadU16BE(Take(2), 0);
}

uint32_t TByteReader::U32LE()
{
    return LoadU32LE(Take(4), 0);
}

uint32_t TByteReader::U32BE()
{
    return LoadU32BE(Take(4), 0);
}

std::span<const uint8_t> TByteReader::Take(uint64_t count)
{
    Require(count, "the data");
    const std::span<const uint8_t> taken = Bytes_.subspan(Position_, static_cast<size_t>(count));
    Position_ += static_cast<size_t>(count);
    return taken;
}

std::span<const uint8_t> TByteReader::At(uint64_t offset, uint64_t count) const
{
    // Offset is checked first so that `Bytes_.size() - offset` cannot wrap, and count is compared
    // with that difference rather than adding offset + count, which could overflow for a huge
    // count.
    if (offset > Bytes_.size() || count > Bytes_.size() - offset)
        Fail("a block at byte " + std::to_string(offset) + " runs past the end of the file");
    return Bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
}

}  // namespace lumbrisk
