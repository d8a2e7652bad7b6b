// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What a run's ratio really converges to. The draws come from one cycle of
// 2^31 generator states, and trial k of a run with n draws per trial is the
// window of n positions starting k * n positions after the first trial's
// start p0. With n = 2^v * odd, those starts are exactly the positions
// p0 + j * 2^v, j = 0 .. 2^31 / 2^v - 1, after which the trials repeat. A run
// with fixed settings thus tends to the share of those distinct trials that
// hit, which can differ from the probability of independent draws.

#include "core/engine_paths.h"
#include "core/trial_engine.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>

namespace corvanel {

// Distinct trials of a run with n draws per trial: 2^31 / 2^v, 2^v being the
// largest power of two dividing n. One when n <= 0: every trial is empty and
// alike.
std::int64_t DistinctTrials(std::int32_t drawsPerTrial);

// Distinct trials among the first `trials` of a run: min(trials, DistinctTrials),
// none for a count of 0 or less.
std::int64_t DistinctTrialsAmong(std::int32_t drawsPerTrial, std::int64_t trials);

// The limit as the exact ratio Hits / Trials, Trials being DistinctTrials.
struct TCycleLimit {
    std::int64_t Hits = 0;
    std::int64_t Trials = 1;

    double Ratio() const { return static_cast<double>(Hits) / static_cast<double>(Trials); }
};

// How the hits are counted; all give the same answer. Auto picks by cost:
//   Tables: each distinct trial from a cycle table, when the pool's table is
//           ready and the trials are few;
//   Blocks: one pass over the cycle in blocks of 2^v draws, each trial then
//           summing n / 2^v consecutive blocks (few distinct trials, 2^v >= 2^11);
//   Sweep:  the window slid along the cycle in vector lanes, a draw entering
//           at its end as one leaves at its start (many distinct trials).
enum class TCycleLimitMethod { Auto, Tables, Blocks, Sweep };

struct TCycleLimitOptions {
    TCycleLimitMethod Method = TCycleLimitMethod::Auto;
    // The path it counts on; when empty the fastest this CPU has, whatever
    // CORVANEL_ENGINE forces on a run's trials (the answer is the same on
    // every path). Reference slides one window at a time.
    std::optional<TEnginePath> Path;
    // Worker threads, the calling one among them; 0 uses every core. A
    // thread that cannot be started is done without.
    unsigned Threads = 0;
    // Set (from a signal handler, say) to stop the count, as a requested
    // stop token does; looked at every few milliseconds.
    const std::atomic<bool>* Stop = nullptr;
};

// The ratio a run with fixed settings converges to. firstState is the
// generator's state before the first draw made with these settings (after
// StartRun's Seed, for a run that never changed them). Safe to call from any
// thread; runs on options.Threads threads (every core by default) and takes
// at most a few seconds for any settings (cycle limit benchmark). Builds the
// pool's cycle table through the cache (core/cycle_table_cache.h) when that
// costs less than the drawing it saves (TCycleTable::BuildCostInDraws, the
// rule a run's batch follows too). Nothing when `stop` is requested before
// the count is done; the count, and a table build, look at it every few
// milliseconds.
std::optional<TCycleLimit> CycleLimit(const TTrialSettings& settings, std::uint32_t firstState,
                                      std::stop_token stop = {});
std::optional<TCycleLimit> CycleLimit(const TTrialSettings& settings, std::uint32_t firstState,
                                      const TCycleLimitOptions& options, std::stop_token stop = {});

// The same for a run that StartRun seeded with `seed`.
std::optional<TCycleLimit> CycleLimitForSeed(const TTrialSettings& settings, std::uint32_t seed,
                                             std::stop_token stop = {});
std::optional<TCycleLimit> CycleLimitForSeed(const TTrialSettings& settings, std::uint32_t seed,
                                             const TCycleLimitOptions& options, std::stop_token stop = {});

// Hits among the distinct trials whose windows start at p0 + j * 2^v for j in
// [first, first + count), that is part of the cycle in the order of its
// positions; CycleLimit counts all of them. For checks on part of the cycle.
// Requires 0 <= first and first + count <= DistinctTrials.
std::optional<std::int64_t> CycleLimitHits(const TTrialSettings& settings, std::uint32_t firstState, std::int64_t first,
                                           std::int64_t count, const TCycleLimitOptions& options = {},
                                           std::stop_token stop = {});

} // namespace corvanel
