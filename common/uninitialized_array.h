// Memory for big arrays that are written before they are read (pictures, coefficient blocks).
//
// Nothing is zero-filled: the first write of each page is the only cost. Blocks from 4 MiB on
// are mapped directly on 2 MiB boundaries with a huge-page hint, so a fresh 40 MB buffer takes
// a few dozen page faults instead of ten thousand (each costs microseconds in a virtual
// machine). Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace lumbrisk {

namespace uninitialized_detail {
// Throws std::bad_alloc when the memory is not there.
void* AllocateBlock(size_t bytes);
void FreeBlock(void* block, size_t bytes);
}  // namespace uninitialized_detail

template <typename ElementType>
class TUninitializedArray {
    static_assert(std::is_trivially_default_constructible_v<ElementType> &&
                  std::is_trivially_destructible_v<ElementType>);

public:
    TUninitializedArray() = default;
    explicit TUninitializedArray(size_t count) { Reserve(count); }
    TUninitializedArray(TUninitializedArray&& other) noexcept
        : Data_(std::exchange(other.Data_, nullptr)), Capacity_(std::exchange(other.Capacity_, 0))
    {
    }
    TUninitializedArray& operator=(TUninitializedArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            Data_ = std::exchange(other.Data_, nullptr);
            Capacity_ = std::exchange(other.Capacity_, 0);
        }
        return *this;
    }
    TUninitializedArray(const TUninitializedArray&) = delete;
    TUninitializedArray& operator=(const TUninitializedArray&) = delete;
    ~TUninitializedArray() { Release(); }

    // Makes room for at least count elements. A block that is large enough is kept with its
    // contents; otherwise the old block is freed before the new one is taken (so the two never
    // coexist) and the contents are undefined.
    void Reserve(size_t count)
    {
        if (count <= Capacity_)
            return;
        Release();
        Data_ = static_cast<ElementType*>(uninitialized_detail::AllocateBlock(count * sizeof(ElementType)));
        Capacity_ = count;
    }
    void Release()
    {
        if (Data_ != nullptr)
            uninitialized_detail::FreeBlock(Data_, Capacity_ * sizeof(ElementType));
        Data_ = nullptr;
        Capacity_ = 0;
    }

    ElementType* Data() { return Data_; }
    const ElementType* Data() const { return Data_; }
    size_t Capacity() const { return Capacity_; }

private:
    ElementType* Data_ = nullptr;
    size_t Capacity_ = 0;
};

}  // namespace lumbrisk
