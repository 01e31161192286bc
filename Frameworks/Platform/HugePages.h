#pragma once
// Memory for large structures made in one go and then read here and there
// (an outline's rows, a tree's nodes): whole 2 MB pages, which the kernel
// backs with huge pages when it can. With 4 KB pages such a structure costs
// a fault for every page first written and a TLB miss on nearly every read;
// a huge page costs one of each for 512 of them.
//
// Blocks are aligned to HugePageSize, a whole number of it, zero-filled and
// come straight from the kernel (never from the heap): free each with
// freeHugePages and its size. Any thread.

#include <cstddef>
#include <new>

namespace platform {

inline constexpr std::size_t HugePageSize = std::size_t(2) << 20;

// `bytes` rounded up to a multiple of HugePageSize; throws std::bad_alloc.
void* allocateHugePages(std::size_t bytes);
void freeHugePages(void* block, std::size_t bytes);
inline std::size_t roundedToHugePages(std::size_t bytes)
{
    return (bytes + HugePageSize - 1) & ~(HugePageSize - 1);
}

// A standard allocator that takes arrays of at least a huge page from
// allocateHugePages and smaller ones from the heap (a small container pays
// no 2 MB for itself).
template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&)
    {
    }
    T* allocate(std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= HugePageSize)
            return static_cast<T*>(allocateHugePages(bytes));
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* block, std::size_t count)
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= HugePageSize)
            freeHugePages(block, bytes);
        else if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t(alignof(T)));
        else
            ::operator delete(block);
    }
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};

} // namespace platform
