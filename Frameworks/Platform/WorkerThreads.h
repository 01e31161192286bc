#pragma once
// A step split over a few of the processor's threads (the open's decoding,
// its first derived values): each worker reads what is shared and writes only
// what it owns; the caller's thread is one of them.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace platform {

// The threads a split step takes: at most `cap` and the processor's, no more
// than `useful` (the pieces worth a thread each), and at least one.
inline std::size_t workerThreadCount(std::size_t cap, std::size_t useful)
{
    const std::size_t processor = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({cap, processor, useful}));
}

// Runs work(k) for every k below `threads`: 0 on the calling thread, each
// other on a thread of its own; returns once every one has returned.
template <typename Work>
void runOnWorkerThreads(std::size_t threads, Work&& work)
{
    std::vector<std::thread> pool;
    pool.reserve(threads > 1 ? threads - 1 : 0);
    for (std::size_t k = 1; k < threads; ++k)
        pool.emplace_back([&work, k] { work(k); });
    work(std::size_t(0));
    for (std::thread& thread : pool)
        thread.join();
}

} // namespace platform
