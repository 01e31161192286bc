#pragma once
// Many small jobs shared out among a few threads, each thread taking the next
// job when it is done with one (a job holding much work does not hold the
// others up): the decoders' way of splitting a load over worker threads.

#include "Platform/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

// Runs `job(0, worker)`, `job(1, worker)`, … `job(jobs - 1, worker)` on up to
// `threads` threads (the caller's among them; `worker` tells which, from 0),
// each job once; false as soon as one fails (the jobs not yet begun are then left).
template <typename Job>
bool VLMRunJobs(size_t jobs, size_t threads, const Job& job)
{
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](size_t worker) {
        for (size_t k = next++; k < jobs && !failed; k = next++)
            if (!job(k, worker))
                failed = true;
    };
    platform::runOnWorkerThreads(std::max<size_t>(1, std::min(threads, jobs)), work);
    return !failed;
}
