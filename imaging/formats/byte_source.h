// Bounds-checked reading of a file held in memory: every read checks the remaining length
// and throws EPictureRead instead of stepping outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

class TByteSource {
public:
    explicit TByteSource(std::span<const uint8_t> bytes) : Bytes_(bytes) {}

    size_t Position() const { return Position_; }
    size_t Size() const { return Bytes_.size(); }
    size_t Remaining() const { return Bytes_.size() - Position_; }
    bool AtEnd() const { return Position_ >= Bytes_.size(); }

    // Moves to an absolute offset; the end of the bytes is a valid position.
    void Seek(uint64_t offset);
    void Skip(uint64_t count) { Seek(Position_ + count); }

    uint8_t U8();
    uint16_t U16LE();
    uint32_t U32LE();
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }
    uint16_t U16BE();
    uint32_t U32BE();
    // The next `count` bytes, consumed.
    std::span<const uint8_t> Take(uint64_t count);

private:
    void Require(uint64_t count) const;

    std::span<const uint8_t> Bytes_;
    size_t Position_ = 0;
};

}  // namespace lumbrisk
