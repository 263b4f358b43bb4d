/*
 * Hands out raw blocks: small ones from the global heap, large ones from an anonymous mapping
 * trimmed to start on a 2 MiB boundary. FreeBlock must get the same byte count as AllocateBlock,
 * since that count chooses between operator delete and munmap.
 */
#include "common/uninitialized_array.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace lumbrisk::uninitialized_detail {
namespace {

constexpr size_t kMappedBlockSize = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;

size_t MappedLength(size_t bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

void* AllocateBlock(size_t bytes)
{
    if (bytes < kMappedBlockSize)
        return ::operator new(bytes == 0 ? 1 : bytes);
    // Map a huge page more than needed, then give back the ends around the aligned block.
    const size_t length = MappedLength(bytes);
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + length;
    if (start + length + kHugePage > tail)
        munmap(reinterpret_cast<void*>(tail), start + length + kHugePage - tail);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint; ignored where unsupported
    return reinterpret_cast<void*>(aligned);
}

void FreeBlock(void* block, size_t bytes)
{
    if (bytes < kMappedBlockSize)
        ::operator delete(block);
    else
        munmap(block, MappedLength(bytes));
}

}  // namespace lumbrisk::uninitialized_detail
