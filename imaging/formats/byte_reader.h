// Bounds-checked reading of a picture file held in memory, shared by the own format readers.
// Every access is checked against the buffer; running past its end, or any other damage a
// reader finds, throws EPictureRead with a message naming the format ("Damaged PCX file: ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

// Throws EPictureRead("Damaged <format> file: <problem>").
[[noreturn]] void ThrowDamaged(std::string_view formatLabel, std::string_view problem);

class TByteReader {
public:
    TByteReader(std::span<const uint8_t> bytes, std::string_view formatLabel) : Bytes_(bytes), Label_(formatLabel) {}

    size_t Size() const { return Bytes_.size(); }
    size_t Position() const { return Position_; }
    size_t Remaining() const { return Bytes_.size() - Position_; }
    std::string_view Label() const { return Label_; }

    // Offsets and counts are 64-bit so that a file's 32-bit fields cannot wrap when added.
    void Seek(uint64_t offset);
    void Skip(uint64_t count) { Seek(Position_ + count); }
    // Throws unless `count` more bytes follow the current position.
    void Require(uint64_t count, std::string_view what) const;

    uint8_t U8();
    uint16_t U16LE();
    uint16_t U16BE();
    uint32_t U32LE();
    uint32_t U32BE();
    int16_t I16BE() { return static_cast<int16_t>(U16BE()); }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    // The next `count` bytes; the position moves past them.
    std::span<const uint8_t> Take(uint64_t count);
    // `count` bytes at an absolute offset; the position does not move.
    std::span<const uint8_t> At(uint64_t offset, uint64_t count) const;

    [[noreturn]] void Fail(std::string_view problem) const { ThrowDamaged(Label_, problem); }

private:
    std::span<const uint8_t> Bytes_;
    std::string_view Label_;
    size_t Position_ = 0;
};

// Unchecked field access on a block already known to be long enough (content tests on a
// file's first bytes, fixed headers taken with Take()).
inline uint16_t LoadU16LE(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline uint16_t LoadU16BE(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}
inline uint32_t LoadU32LE(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint32_t>(LoadU16LE(bytes, offset)) | static_cast<uint32_t>(LoadU16LE(bytes, offset + 2)) << 16;
}
inline uint32_t LoadU32BE(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint32_t>(LoadU16BE(bytes, offset)) << 16 | LoadU16BE(bytes, offset + 2);
}

}  // namespace lumbrisk
