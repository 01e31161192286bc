#include "Platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void* allocateHugePages(std::size_t bytes)
{
    bytes = roundedToHugePages(bytes);
    // Mapped with a huge page to spare, then trimmed to an aligned run:
    // only a whole aligned 2 MB range can be a huge page.
    const std::size_t mapped = bytes + HugePageSize;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePageSize - 1) & ~std::uintptr_t(HugePageSize - 1);
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const std::uintptr_t end = start + mapped, used = aligned + bytes; end > used)
        ::munmap(reinterpret_cast<void*>(used), end - used);
    void* block = reinterpret_cast<void*>(aligned);
    // Advice only: without transparent huge pages the block is plain pages.
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void freeHugePages(void* block, std::size_t bytes)
{
    if (block)
        ::munmap(block, roundedToHugePages(bytes));
}

} // namespace platform
