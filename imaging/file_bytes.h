// A whole file read into memory once, for readers that work on bytes. The block is not
// zero-filled first, and large blocks ask for huge pages, so a big picture file costs little
// more than the copy from the file system cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace lumbrisk {

// Frees a block of TFileBytes by the way it was allocated, known from its length.
struct TFileBlockFreer {
    size_t Length = 0;
    void operator()(uint8_t* block) const;
};

class TFileBytes {
public:
    std::span<const uint8_t> Bytes() const { return {Data_.get(), Size_}; }
    size_t Size() const { return Size_; }

    // Reads a regular file (common/regular_file.h: a FIFO or device is refused, never waited
    // on). With `maximumBytes`, a file larger than that is refused before anything is read, by
    // the size of the open file, and a file growing past it while being read is refused too.
    // Throws EPictureRead naming the file when it cannot be opened or read or is not a regular
    // file, EPictureTooLarge when it is too large.
    static TFileBytes Read(const std::string& fileName, std::optional<uint64_t> maximumBytes = std::nullopt);

private:
    using TBlock = std::unique_ptr<uint8_t, TFileBlockFreer>;
    static TBlock Allocate(size_t length);

    TBlock Data_;
    size_t Size_ = 0;
};

}  // namespace lumbrisk
