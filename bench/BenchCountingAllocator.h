#pragma once
// The bytes the allocator hands out, counted while asked. Every allocation of
// the process goes through these (they take the place of the C library's);
// they count only while `counting` is on, so the timed benchmarks pay one
// relaxed load per call. They are the program's own malloc and free: include
// this in one source file of a benchmark program.

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<qint64> liveBytes{0};
std::atomic<qint64> peakBytes{0};

inline void counted(void* p)
{
    if (!p)
        return;
    const qint64 now = liveBytes.fetch_add(qint64(malloc_usable_size(p)), std::memory_order_relaxed)
                     + qint64(malloc_usable_size(p));
    qint64 peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
inline void uncounted(void* p)
{
    if (p)
        liveBytes.fetch_sub(qint64(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    if (counting.load(std::memory_order_relaxed))
        counted(p);
    return p;
}
void* calloc(size_t n, size_t m)
{
    void* p = __libc_calloc(n, m);
    if (counting.load(std::memory_order_relaxed))
        counted(p);
    return p;
}
void* realloc(void* old, size_t n)
{
    if (!counting.load(std::memory_order_relaxed))
        return __libc_realloc(old, n);
    uncounted(old);
    void* p = __libc_realloc(old, n);
    counted(p ? p : (n ? old : nullptr));
    return p;
}
void free(void* p)
{
    if (counting.load(std::memory_order_relaxed))
        uncounted(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    if (counting.load(std::memory_order_relaxed))
        counted(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n)
{
    void* p = memalign(alignment, n);
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}
