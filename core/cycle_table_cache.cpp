// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_table_cache.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace corvanel {

namespace {

constexpr auto StopPoll = std::chrono::milliseconds(10);

class TCycleTableCache {
public:
    std::shared_ptr<const TCycleTable> Ready(std::int32_t poolSize) {
        const std::lock_guard lock(mutex_);
        return FindLocked(poolSize);
    }

    std::shared_ptr<const TCycleTable> Ensure(std::int32_t poolSize, const TStopRequest& stop) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (auto table = FindLocked(poolSize)) {
                return table;
            }
            if (stop.Requested()) {
                return nullptr;
            }
            if (!IsBuildingLocked(poolSize)) {
                break;
            }
            // A flag set by a signal handler wakes nobody: look at it now and then.
            changed_.wait_for(lock, StopPoll);
        }
        return BuildLocked(lock, poolSize, stop);
    }

    void Request(std::int32_t poolSize) {
        const std::lock_guard lock(mutex_);
        if (FindLocked(poolSize) || IsBuildingLocked(poolSize)) {
            return;
        }
        if (closed_) {
            return; // the program is exiting
        }
        requested_ = poolSize;
        if (!worker_.joinable()) {
            try {
                worker_ = std::jthread([this](std::stop_token stop) { Work(stop); });
            } catch (const std::system_error&) {
                // No thread to be had: the trials go on being simulated, and
                // a later request tries again.
                requested_.reset();
                return;
            }
        }
        changed_.notify_all();
    }

    // Stops the background worker for good; a build in progress gives up
    // within a millisecond or so. Later requests are ignored, while the
    // tables themselves stay usable.
    void Close() {
        std::jthread worker;
        {
            const std::lock_guard lock(mutex_);
            closed_ = true;
            requested_.reset();
            worker = std::move(worker_);
        }
        // Joined without the lock, which the worker takes to finish.
        if (worker.joinable()) {
            worker.request_stop();
            worker.join();
        }
    }

    void Forget() {
        const std::lock_guard lock(mutex_);
        entries_.clear();
        requested_.reset();
        ++generation_;
    }

private:
    struct TEntry {
        std::int32_t PoolSize;
        std::shared_ptr<const TCycleTable> Table;
        std::uint64_t LastUse;
    };

    std::shared_ptr<const TCycleTable> FindLocked(std::int32_t poolSize) {
        for (TEntry& entry : entries_) {
            if (entry.PoolSize == poolSize) {
                entry.LastUse = ++useCount_;
                return entry.Table;
            }
        }
        return nullptr;
    }

    bool IsBuildingLocked(std::int32_t poolSize) const {
        return std::find(building_.begin(), building_.end(), poolSize) != building_.end();
    }

    // Builds with the lock released, so other pools' trials go on meanwhile.
    // A Forget meanwhile keeps the result out of the cache.
    std::shared_ptr<const TCycleTable> BuildLocked(std::unique_lock<std::mutex>& lock, std::int32_t poolSize,
                                                   const TStopRequest& stop) {
        building_.push_back(poolSize);
        const std::uint64_t generation = generation_;
        lock.unlock();
        std::shared_ptr<const TCycleTable> table;
        try {
            if (std::optional<TCycleTable> built = TCycleTable::Build(poolSize, stop)) {
                table = std::make_shared<const TCycleTable>(std::move(*built));
            }
        } catch (...) {
            lock.lock();
            FinishBuildLocked(poolSize);
            throw;
        }
        lock.lock();
        FinishBuildLocked(poolSize);
        if (table && generation == generation_) {
            InsertLocked(poolSize, table);
        }
        return table;
    }

    void FinishBuildLocked(std::int32_t poolSize) {
        building_.erase(std::find(building_.begin(), building_.end(), poolSize));
        changed_.notify_all();
    }

    void InsertLocked(std::int32_t poolSize, std::shared_ptr<const TCycleTable> table) {
        if (entries_.size() >= CycleTableCacheCapacity) {
            const auto oldest =
                std::min_element(entries_.begin(), entries_.end(),
                                 [](const TEntry& left, const TEntry& right) { return left.LastUse < right.LastUse; });
            entries_.erase(oldest);
        }
        entries_.push_back({poolSize, std::move(table), ++useCount_});
    }

    void Work(const std::stop_token& stop) {
        std::unique_lock lock(mutex_);
        while (changed_.wait(lock, stop, [this] { return requested_.has_value(); })) {
            const std::int32_t poolSize = *std::exchange(requested_, std::nullopt);
            if (!FindLocked(poolSize) && !IsBuildingLocked(poolSize)) {
                try {
                    BuildLocked(lock, poolSize, stop);
                } catch (const std::exception&) {
                    // Out of memory, say: the trials go on being simulated.
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<TEntry> entries_;
    std::vector<std::int32_t> building_;
    std::optional<std::int32_t> requested_;
    std::uint64_t useCount_ = 0;
    std::uint64_t generation_ = 0; // of Forget calls
    bool closed_ = false;
    std::jthread worker_;
};

// The cache is never destroyed, so that threads that outlive main and
// statics destroyed in any order can still use it. Only its worker is stopped
// and joined at exit, so no build runs on while the program ends; what it
// reads (the cycle structure, the engine's paths) is never destroyed either,
// so the moment of that join does not matter.
class TCacheAtExit {
public:
    TCycleTableCache& Cache() { return cache_; }
    ~TCacheAtExit() { cache_.Close(); }

private:
    TCycleTableCache& cache_ = *new TCycleTableCache;
};

TCycleTableCache& Cache() {
    static TCacheAtExit cache;
    return cache.Cache();
}

} // namespace

std::shared_ptr<const TCycleTable> ReadyCycleTable(std::int32_t poolSize) {
    return Cache().Ready(poolSize);
}

std::shared_ptr<const TCycleTable> EnsureCycleTable(std::int32_t poolSize, const TStopRequest& stop) {
    return Cache().Ensure(poolSize, stop);
}

void RequestCycleTable(std::int32_t poolSize) {
    Cache().Request(poolSize);
}

void ForgetCycleTables() {
    Cache().Forget();
}

} // namespace corvanel
