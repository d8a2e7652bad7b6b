// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace corvanel {

// Threads claim indices from one shared counter, so faster ones simply take more. The calling
// thread runs the same loop as its helpers, and the first exception is rethrown once they have
// joined.
unsigned HardwareThreads() {
    return std::max(1u, std::thread::hardware_concurrency());
}

bool ParallelFor(std::size_t count, unsigned threads, const TStopRequest& stop,
                 const std::function<void(std::size_t)>& work, const TThreadStarter& start) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            while (!stop.Requested()) {
                const std::size_t i = next.fetch_add(1);
                if (i >= count) {
                    break;
                }
                work(i);
                done.fetch_add(1);
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure) {
                failure = std::current_exception();
            }
            // Moves the counter to the end, so other threads leave at their next claim; work
            // already running finishes.
            next.store(count);
        }
    };
    {
        // The calling thread is a worker too: 8 threads for 3 indices start 2 helpers, and a count
        // of 0 starts none.
        const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u), count) - (count > 0 ? 1u : 0u);
        std::vector<std::jthread> pool;
        try {
            pool.reserve(helpers);
            for (std::size_t i = 0; i < helpers; ++i) {
                pool.push_back(start ? start(run) : std::jthread(run));
            }
        } catch (const std::system_error&) {
            // No more threads: the ones running take the rest.
        } catch (const std::bad_alloc&) {
        }
        run();
    }
    // The helpers joined when the pool left scope, so this read needs no lock.
    if (failure) {
        std::rethrow_exception(failure);
    }
    // A stop requested after the last index finished still returns true.
    return done.load() == count;
}

} // namespace corvanel
