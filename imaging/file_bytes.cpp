#include "imaging/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

namespace {

class TFileHandle {
public:
    explicit TFileHandle(int handle) : Handle_(handle) {}
    ~TFileHandle()
    {
        if (Handle_ >= 0)
            close(Handle_);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return Handle_; }

private:
    int Handle_;
};

// Blocks from this size on are mapped directly, where huge pages can back them.
constexpr size_t kMappedBlockSize = size_t{4} << 20;

}  // namespace

void TFileBlockFreer::operator()(uint8_t* block) const
{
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
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    madvise(block, length, MADV_HUGEPAGE);  // a hint only: fewer page faults while reading
    return TBlock(static_cast<uint8_t*>(block), TFileBlockFreer{length});
}

TFileBytes TFileBytes::Read(const std::string& fileName)
{
    const TFileHandle file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        throw EPictureRead("Cannot open file " + fileName + ": " + std::strerror(errno));
    struct stat facts {};
    size_t capacity = fstat(file.Get(), &facts) == 0 && facts.st_size > 0 ? static_cast<size_t>(facts.st_size) : 0;
    // One byte more than the size on disk, so reaching the end costs no second block.
    capacity += 1;
    TFileBytes result;
    result.Data_ = Allocate(capacity);
    for (;;) {
        if (result.Size_ == capacity) {  // the file grew while being read
            const size_t larger = capacity * 2;
            TBlock grown = Allocate(larger);
            std::memcpy(grown.get(), result.Data_.get(), result.Size_);
            result.Data_ = std::move(grown);
            capacity = larger;
        }
        const ssize_t got = read(file.Get(), result.Data_.get() + result.Size_, capacity - result.Size_);
        if (got < 0) {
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
