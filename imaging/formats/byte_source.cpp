/*
 * Implements TByteSource, a span reader that assembles little- and big-endian integers byte by
 * byte. Each read first calls Require, which throws one generic EPictureRead message on any
 * shortfall, so the position moves only after a check succeeds.
 */
#include "imaging/formats/byte_source.h"

namespace lumbrisk {

void TByteSource::Require(uint64_t count) const
{
    // Seek keeps the position at most the size, so Remaining() never wraps and this comparison is
    // exact.
    if (count > Remaining())
        throw EPictureRead("The file is truncated or damaged");
}

void TByteSource::Seek(uint64_t offset)
{
    if (offset > Bytes_.size())
        throw EPictureRead("The file is truncated or damaged");
    Position_ = static_cast<size_t>(offset);
}

uint8_t TByteSource::U8()
{
    Require(1);
    return Bytes_[Position_++];
}

uint16_t TByteSource::U16LE()
{
    Require(2);
    const uint16_t value = static_cast<uint16_t>(Bytes_[Position_] | (Bytes_[Position_ + 1] << 8));
    Position_ += 2;
    return value;
}

uint32_t TByteSource::U32LE()
{
    Require(4);
    // Each byte is widened to uint32_t before shifting, so the shift of the top byte by 24 stays
    // in unsigned arithmetic.
    const uint32_t value = uint32_t{Bytes_[Position_]} | (uint32_t{Bytes_[Position_ + 1]} << 8) |
                           (uint32_t{Bytes_[Position_ + 2]} << 16) | (uint32_t{Bytes_[Position_ + 3]} << 24);
    Position_ += 4;
    return value;
}

uint16_t TByteSource::U16BE()
{
    Require(2);
    const uint16_t value = static_cast<uint16_t>((Bytes_[Position_] << 8) | Bytes_[Position_ + 1]);
    Position_ += 2;
    return value;
}

uint32_t TByteSource::U32BE()
{
    Require(4);
    const uint32_t value = (uint32_t{Bytes_[Position_]} << 24) | (uint32_t{Bytes_[Position_ + 1]} << 16) |
                           (uint32_t{Bytes_[Position_ + 2]} << 8) | uint32_t{Bytes_[Position_ + 3]};
    Position_ += 4;
    return value;
}

std::span<const uint8_t> TByteSource::Take(uint64_t count)
{
    Require(count);
    const auto result = Bytes_.subspan(Position_, static_cast<size_t>(count));
    Position_ += static_cast<size_t>(count);
    return result;
}

}  // namespace lumbrisk
