/*
 * Reads a whole file into one block sized from the open file's size, growing the block if the file
 * grows during the read. Blocks under 4 MiB come from new[]. Larger ones come from an anonymous
 * private mapping. Allocate records each block's length in its freer, and the freer uses the same
 * threshold to pick munmap or delete[]. Both sides must keep that threshold in step.
 */
#include "imaging/file_bytes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "common/regular_file.h"
#include "imaging/formats/picture_reader.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

namespace {

// Blocks from this size on are mapped directly, where huge pages can back them.
constexpr size_t kMappedBlockSize = size_t{4} << 20;

[[noreturn]] void ThrowTooLarge(const std::string& fileName, uint64_t size, uint64_t maximumBytes)
{
    throw EPictureTooLarge("The file " + fileName + " is too large to process (" + std::to_string(size) +
                           " bytes; the limit is " + std::to_string(maximumBytes) + " bytes)");
}

}  // namespace

void TFileBlockFreer::operator()(uint8_t* block) const
{
    // This must match the test in Allocate, or a block would be released the wrong way.
    if (Length >= kMappedBlockSize)
        munmap(block, Length);
    else
        delete[] block;
}

TFileBytes::TBlock TFileBytes::Allocate(size_t length)
{
    if (length < kMappedBlockSize)
        return TBlock(new uint8_t[length], TFileBlockFreer{length});
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A failed mapping is reported like a failed new.
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    madvise(block, length, MADV_HUGEPAGE);  // a hint only: fewer page faults while reading
    return TBlock(static_cast<uint8_t*>(block), TFileBlockFreer{length});
}

TFileBytes TFileBytes::Read(const std::string& fileName, std::optional<uint64_t> maximumBytes)
{
    std::optional<TRegularFile> file;
    try {
        file.emplace(TRegularFile::OpenForReading(fileName));
    } catch (const EFileOpen& error) {
        throw EPictureRead(error.what());
    }
    // A negative st_size counts as 0, so the check below happens before any allocation.
    const uint64_t sizeOnDisk = static_cast<uint64_t>(std::max<off_t>(file->Status().st_size, 0));
    if (maximumBytes && sizeOnDisk > *maximumBytes)
        ThrowTooLarge(fileName, sizeOnDisk, *maximumBytes);
    // One byte more than the size on disk, so reaching the end costs no second block.
    size_t capacity = static_cast<size_t>(sizeOnDisk) + 1;
    TFileBytes result;
    result.Data_ = Allocate(capacity);
    for (;;) {
        if (maximumBytes && result.Size_ > *maximumBytes)  // it grew past the limit while being read
            ThrowTooLarge(fileName, result.Size_, *maximumBytes);
        if (result.Size_ == capacity) {  // the file grew while being read
            // With a limit the block grows to at most limit + 1. The one byte past the limit then
            // trips the check at the top of the loop. For a limit of 100, capacity stops at 101.
            size_t larger = capacity * 2;
            if (maximumBytes)
                larger = static_cast<size_t>(std::min<uint64_t>(larger, *maximumBytes + 1));
            TBlock grown = Allocate(larger);
            // Only the bytes read so far are copied.
            std::memcpy(grown.get(), result.Data_.get(), result.Size_);
            result.Data_ = std::move(grown);
            capacity = larger;
        }
        const ssize_t got = read(file->Descriptor(), result.Data_.get() + result.Size_, capacity - result.Size_);
        if (got < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR)
                continue;
            throw EPictureRead("Cannot read file " + fileName + ": " + std::strerror(errno));
        }
        if (got == 0)
            return result;
        result.Size_ += static_cast<size_t>(got);
    }
}

}  // namespace lumbrisk
