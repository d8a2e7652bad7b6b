// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_limit.h"

#include "core/card_needs.h"
#include "core/cycle_table.h"
#include "core/cycle_table_cache.h"
#include "core/detail/engine_table.h"
#include "core/detail/lane_kernel.h"
#include "core/detail/sweep_kernel.h"
#include "core/generator_cycle.h"
#include "core/parallel_for.h"
#include "core/trial_batch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace corvanel {

namespace {

// Each generator value occurs this often on the cycle.
constexpr std::uint32_t ValueOccurrences = CycleLength / GeneratorValueCount;

// The blocks take one entry per distinct trial (12 bytes each): up to 12 MB.
constexpr std::int64_t MaxBlockTrials = std::int64_t{1} << 20;

// Blocks longer than this are counted in parts, so that a few long blocks
// still spread over every core.
constexpr std::uint32_t MaxBlockPart = 1u << 23;

// A ready table gives a trial for about a checkpoint gap of draws; a pass
// over the cycle in blocks costs CycleLength draws. Below this many trials
// the table is clearly cheaper.
constexpr std::int64_t MaxTableTrials = std::int64_t{1} << 14;

// Tasks per thread, so that a busy core does not hold up the rest.
constexpr unsigned TasksPerThread = 8;

// Stream steps of one sweep call, and draws of one task of blocks, between
// looks at the stop request: at most some milliseconds on any path (the
// one-lane sweep makes about 2^29 stream steps a second, the reference loop
// 2^24 draws in about 30 ms).
constexpr std::uint64_t SweepPartSteps = std::uint64_t{1} << 20;
constexpr std::uint64_t MaxBlockTaskDraws = std::uint64_t{1} << 24;

// Draws of card index <= 0, <= 1 and <= 2 in a window: A, A + B, A + B + C.
using TAtMost = std::array<std::uint32_t, 3>;

TAtMost AtMostOf(const TTrialTally& tally) {
    // Counts are never negative, and at most the draws of the window.
    const auto a = static_cast<std::uint32_t>(tally.A);
    const auto b = static_cast<std::uint32_t>(tally.B);
    const auto c = static_cast<std::uint32_t>(tally.C);
    return {a, a + b, a + b + c};
}

std::array<std::uint32_t, 3> CardValues(std::int32_t poolSize) {
    const TCardValueCounts counts = CardValueCounts(poolSize);
    return {counts.A, counts.B, counts.C};
}

std::uint32_t StateBefore(std::uint32_t position) {
    return CycleState((position - 1u) & CycleMask);
}

// The run as positions on the cycle.
struct TRunCycle {
    TTrialSettings Settings{};
    std::uint32_t Draws = 0;      // n > 0
    std::uint32_t Stride = 1;     // 2^v: from one distinct start to the next
    std::int64_t Distinct = 1;    // 2^31 / 2^v
    std::uint32_t FirstStart = 0; // p0

    // The start of distinct trial j (0 <= j < Distinct), in cycle order; j *
    // Stride stays below 2^31.
    std::uint32_t Start(std::int64_t j) const {
        return (FirstStart + static_cast<std::uint32_t>(j) * Stride) & CycleMask;
    }
};

unsigned ThreadCount(const TCycleLimitOptions& options) {
    return options.Threads != 0 ? options.Threads : HardwareThreads();
}

// The path the limit counts on: the one asked for, else the fastest this CPU
// has, whatever path CORVANEL_ENGINE forces on a run's trials.
TEnginePath LimitPath(const TCycleLimitOptions& options, std::int32_t draws) {
    return options.Path.value_or(BestEnginePath(draws));
}

// ---------------------------------------------------------------------------
// Counting one window.

// The counts in windows of the run's length, by whichever is cheapest for
// `windows` of them counted on `threads` threads: drawing the window, drawing
// its complement (a window nearly as long as the cycle) and subtracting from
// the cycle's totals, or the pool's cycle table, built first on this thread
// when that costs less than the drawing it saves. Costs in draws' time.
class TWindowCounter {
public:
    TWindowCounter(const TRunCycle& run, std::uint64_t windows, unsigned threads, const TStopRequest& stop)
        : run_(run) {
        const std::uint32_t complement = CycleLength - run.Draws;
        const std::uint32_t shorter = std::min(run.Draws, complement);
        const std::uint64_t drawing = windows * shorter / threads;
        const std::uint64_t lookUps = windows * TCycleTable::Gap / threads;
        table_ = ReadyCycleTable(run.Settings.PoolSize);
        if (table_ && lookUps < drawing) {
            return;
        }
        if (!table_) {
            const std::int32_t pool = run.Settings.PoolSize;
            if (TCycleTable::BuildCostInDraws(pool) + lookUps < drawing) {
                table_ = EnsureCycleTable(pool, stop);
                if (table_) {
                    return;
                }
            }
        }
        table_.reset();
        fromComplement_ = complement < run.Draws;
        if (fromComplement_) {
            // Each value occurs 2^16 times on the cycle; at most 2^31 draws in all.
            const auto values = CardValues(run.Settings.PoolSize);
            total_ = {values[0] * ValueOccurrences, (values[0] + values[1]) * ValueOccurrences,
                      (values[0] + values[1] + values[2]) * ValueOccurrences};
        }
    }

    TAtMost AtMost(std::uint32_t start) const {
        TDrawGenerator generator;
        generator.SetState(StateBefore(start));
        if (table_) {
            return AtMostOf(table_->RunTrial(generator, static_cast<std::int32_t>(run_.Draws)));
        }
        if (!fromComplement_) {
            return AtMostOf(Draw(generator, run_.Draws));
        }
        // The complement starts where the window ends.
        generator.Advance(run_.Draws);
        const TAtMost outside = AtMostOf(Draw(generator, CycleLength - run_.Draws));
        return {total_[0] - outside[0], total_[1] - outside[1], total_[2] - outside[2]};
    }

private:
    TTrialTally Draw(TDrawGenerator& generator, std::uint32_t draws) const {
        const auto count = static_cast<std::int32_t>(draws);
        return RunTrialOn(BestEnginePath(count), generator, {run_.Settings.PoolSize, count, 0, 0, 0});
    }

    const TRunCycle& run_;
    std::shared_ptr<const TCycleTable> table_;
    bool fromComplement_ = false;
    TAtMost total_{};
};

// ---------------------------------------------------------------------------
// The sweep (core/detail/sweep_kernel.h), on the kernel of the path's row.

lanes::TSweepPlan MakeSweepPlan(const TTrialSettings& settings) {
    const lanes::TLanePlan lanePlan = lanes::MakeLanePlan(settings.PoolSize);
    lanes::TSweepPlan plan;
    plan.KeyIsValue = lanePlan.KeyIsValue;
    plan.Pool = lanePlan.Pool;
    plan.Limits = lanePlan.Limits;
    const std::array<std::int32_t, 3> needs{settings.NeedA, settings.NeedB, settings.NeedC};
    constexpr std::array<unsigned, 3> trackFor{1u, 3u, 6u};
    plan.Track = 0;
    for (std::size_t x = 0; x < needs.size(); ++x) {
        const bool needed = needs[x] > 0;
        plan.Needs[x] = needed ? static_cast<std::uint32_t>(needs[x]) : 0u;
        plan.Track |= needed ? trackFor[x] : 0u;
    }
    return plan;
}

struct TSweepEntry {
    lanes::TSweepKernel Kernel;
    std::size_t Streams;
};

TSweepEntry SweepEntry(TEnginePath path) {
    const TEnginePathRow* row = FindEnginePathRow(path);
    if (row == nullptr || !row->CpuHasIt()) {
        row = FindEnginePathRow(TEnginePath::Baseline);
    }
    return {row->Sweep, row->SweepStreams};
}

struct TSweepTask {
    std::int64_t First = 0; // distinct trial of the first stream's first window
    std::uint32_t Windows = 1;
    bool OneLane = false;
};

std::optional<std::int64_t> SweepHits(const TRunCycle& run, std::int64_t first, std::int64_t count,
                                      const TCycleLimitOptions& options, const TStopRequest& stop) {
    const TSweepEntry vectors = SweepEntry(LimitPath(options, std::numeric_limits<std::int32_t>::max()));
    const TSweepEntry oneLane = SweepEntry(TEnginePath::Reference);
    const unsigned threads = ThreadCount(options);
    const auto streams = static_cast<std::int64_t>(vectors.Streams);

    // Equal tasks of one vector group each; what is left over for a whole
    // group slides in one lane.
    const std::int64_t groups = std::int64_t{threads} * TasksPerThread;
    const std::int64_t longest = std::max<std::int64_t>(1, (count + groups * streams - 1) / (groups * streams));
    std::vector<TSweepTask> tasks;
    std::uint64_t firstWindows = 0;
    for (std::int64_t at = first, left = count; left > 0;) {
        TSweepTask task;
        task.First = at;
        if (left >= streams) {
            task.Windows = static_cast<std::uint32_t>(std::min(longest, left / streams));
            at += streams * task.Windows;
            left -= streams * task.Windows;
            firstWindows += vectors.Streams;
        } else {
            task.Windows = static_cast<std::uint32_t>(left);
            task.OneLane = true;
            at += left;
            left = 0;
            firstWindows += 1;
        }
        tasks.push_back(task);
    }

    const lanes::TSweepPlan plan = MakeSweepPlan(run.Settings);
    const TWindowCounter counter(run, firstWindows, threads, stop);
    std::atomic<std::uint64_t> hits{0};
    std::atomic<bool> cut{false}; // a task given up half way
    const bool done = ParallelFor(tasks.size(), threads, stop, [&](std::size_t i) {
        const TSweepTask& task = tasks[i];
        const TSweepEntry& entry = task.OneLane ? oneLane : vectors;
        std::vector<std::uint32_t> words(5 * entry.Streams);
        const std::span out(words.data(), entry.Streams);
        const std::span in(words.data() + entry.Streams, entry.Streams);
        const std::span atMost(words.data() + 2 * entry.Streams, 3 * entry.Streams);
        for (std::size_t s = 0; s < entry.Streams; ++s) {
            if (stop.Requested()) {
                cut = true;
                return;
            }
            const std::uint32_t start = run.Start(task.First + static_cast<std::int64_t>(s) * task.Windows);
            out[s] = StateBefore(start) * 2u;
            in[s] = StateBefore((start + run.Draws) & CycleMask) * 2u;
            const TAtMost counts = counter.AtMost(start);
            for (std::size_t x = 0; x < counts.size(); ++x) {
                atMost[x * entry.Streams + s] = counts[x];
            }
        }
        const std::uint64_t partWindows = std::max<std::uint64_t>(1, SweepPartSteps / (run.Stride * entry.Streams));
        const auto found =
            lanes::SweepInParts(entry.Kernel, plan, {1, run.Stride, out.data(), in.data(), atMost.data()}, task.Windows,
                                static_cast<std::uint32_t>(std::min<std::uint64_t>(partWindows, task.Windows)), stop);
        if (!found) {
            cut = true;
            return;
        }
        hits += *found;
    });
    if (!done || cut) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(hits.load());
}

// ---------------------------------------------------------------------------
// Blocks: the cycle cut into D blocks of 2^v draws from p0; distinct trial j
// is blocks j .. j + n / 2^v - 1 (round the cycle).

std::optional<std::int64_t> BlockHits(const TRunCycle& run, std::int64_t first, std::int64_t count,
                                      const TCycleLimitOptions& options, const TStopRequest& stop) {
    const std::uint32_t part = std::min(run.Stride, MaxBlockPart);
    const std::uint32_t partsPerBlock = run.Stride / part;
    const std::size_t partCount = CycleLength / part;
    const unsigned threads = ThreadCount(options);
    const TTrialSettings partSettings{run.Settings.PoolSize, static_cast<std::int32_t>(part), 0, 0, 0};

    std::vector<TTrialTally> parts(partCount);
    const std::size_t perTask = std::clamp<std::size_t>(partCount / (std::size_t{threads} * TasksPerThread), 1,
                                                        std::max<std::size_t>(1, MaxBlockTaskDraws / part));
    const TEnginePath path = LimitPath(options, static_cast<std::int32_t>(part));
    const std::size_t taskCount = (partCount + perTask - 1) / perTask;
    const bool done = ParallelFor(taskCount, threads, stop, [&](std::size_t task) {
        const std::size_t begin = task * perTask;
        const std::size_t end = std::min(partCount, begin + perTask);
        TDrawGenerator generator;
        generator.SetState(StateBefore((run.FirstStart + static_cast<std::uint32_t>(begin) * part) & CycleMask));
        const std::span tallies(parts.data() + begin, end - begin);
        RunTrialsOn(path, generator, partSettings, tallies);
    });
    if (!done) {
        return std::nullopt;
    }

    // Blocks as sums of their parts, in place.
    const auto blockCount = static_cast<std::size_t>(run.Distinct);
    if (partsPerBlock > 1) {
        for (std::size_t block = 0; block < blockCount; ++block) {
            TTrialTally sum;
            for (std::size_t i = block * partsPerBlock; i < (block + 1) * partsPerBlock; ++i) {
                sum.A += parts[i].A;
                sum.B += parts[i].B;
                sum.C += parts[i].C;
            }
            parts[block] = sum;
        }
    }

    // The window slides one block at a time: in 64 bits, though it never
    // holds more than n draws.
    const std::size_t length = run.Draws / run.Stride;
    const auto block = [&](std::int64_t j) -> const TTrialTally& {
        return parts[static_cast<std::size_t>(j) % blockCount];
    };
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const TTrialTally& t = block(first + static_cast<std::int64_t>(i));
        a += t.A;
        b += t.B;
        c += t.C;
    }
    std::int64_t hits = 0;
    for (std::int64_t j = first; j < first + count; ++j) {
        const TTrialTally window{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                 static_cast<std::int32_t>(c)};
        hits += IsHit(run.Settings, window) ? 1 : 0;
        const TTrialTally& entering = block(j + static_cast<std::int64_t>(length));
        const TTrialTally& leaving = block(j);
        a += entering.A - leaving.A;
        b += entering.B - leaving.B;
        c += entering.C - leaving.C;
    }
    return hits;
}

// ---------------------------------------------------------------------------
// Tables: each distinct trial on its own, from the pool's cycle table.

std::optional<std::int64_t> TableHits(const TRunCycle& run, std::int64_t first, std::int64_t count,
                                      const TCycleLimitOptions& options, const TStopRequest& stop) {
    const std::shared_ptr<const TCycleTable> table = EnsureCycleTable(run.Settings.PoolSize, stop);
    if (!table) {
        return std::nullopt; // stopped
    }
    const unsigned threads = ThreadCount(options);
    const auto perTask = std::max<std::int64_t>(1, count / (std::int64_t{threads} * TasksPerThread));
    const auto taskCount = static_cast<std::size_t>((count + perTask - 1) / perTask);
    std::atomic<std::int64_t> hits{0};
    const bool done = ParallelFor(taskCount, threads, stop, [&](std::size_t task) {
        const std::int64_t begin = first + static_cast<std::int64_t>(task) * perTask;
        const std::int64_t end = std::min(first + count, begin + perTask);
        std::int64_t found = 0;
        for (std::int64_t j = begin; j < end; ++j) {
            TDrawGenerator generator;
            generator.SetState(StateBefore(run.Start(j)));
            found += IsHit(run.Settings, table->RunTrial(generator, run.Settings.DrawsPerTrial)) ? 1 : 0;
        }
        hits += found;
    });
    if (!done) {
        return std::nullopt;
    }
    return hits.load();
}

// Every window hits (true), none does (false), or they must be counted.
std::optional<bool> KnownForEveryWindow(const TTrialSettings& settings) {
    switch (HitSureness(settings.DrawsPerTrial, CardQuestion(settings))) {
    case TSureness::Sure: return true;
    case TSureness::Impossible: return false;
    case TSureness::Neither: break;
    }
    return std::nullopt;
}

TCycleLimitMethod ChooseMethod(const TRunCycle& run, TCycleLimitMethod asked) {
    if (asked == TCycleLimitMethod::Blocks && run.Distinct > MaxBlockTrials) {
        return TCycleLimitMethod::Sweep; // too many blocks to keep
    }
    if (asked != TCycleLimitMethod::Auto) {
        return asked;
    }
    if (run.Distinct <= MaxTableTrials && ReadyCycleTable(run.Settings.PoolSize)) {
        return TCycleLimitMethod::Tables;
    }
    return run.Distinct <= MaxBlockTrials ? TCycleLimitMethod::Blocks : TCycleLimitMethod::Sweep;
}

} // namespace

std::int64_t DistinctTrials(std::int32_t drawsPerTrial) {
    if (drawsPerTrial <= 0) {
        return 1;
    }
    return std::int64_t{CycleLength} >> std::countr_zero(static_cast<std::uint32_t>(drawsPerTrial));
}

std::int64_t DistinctTrialsAmong(std::int32_t drawsPerTrial, std::int64_t trials) {
    return std::clamp<std::int64_t>(trials, 0, DistinctTrials(drawsPerTrial));
}

std::optional<std::int64_t> CycleLimitHits(const TTrialSettings& settings, std::uint32_t firstState, std::int64_t first,
                                           std::int64_t count, const TCycleLimitOptions& options,
                                           std::stop_token stopToken) {
    const TStopRequest stop(std::move(stopToken), options.Stop);
    const std::int64_t distinct = DistinctTrials(settings.DrawsPerTrial);
    first = std::clamp<std::int64_t>(first, 0, distinct);
    count = std::clamp<std::int64_t>(count, 0, distinct - first);
    if (stop.Requested()) {
        return std::nullopt;
    }
    if (settings.DrawsPerTrial <= 0) {
        return IsHit(settings, {}) ? count : 0;
    }
    if (const auto known = KnownForEveryWindow(settings)) {
        return *known ? count : 0;
    }
    if (count == 0) {
        return 0;
    }

    TRunCycle run;
    run.Settings = settings;
    run.Draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    run.Stride = run.Draws & (~run.Draws + 1u); // the lowest set bit
    run.Distinct = distinct;
    // The first draw reads the state one step on from firstState.
    run.FirstStart = (CyclePosition(firstState) + 1u) & CycleMask;

    switch (ChooseMethod(run, options.Method)) {
    case TCycleLimitMethod::Tables: return TableHits(run, first, count, options, stop);
    case TCycleLimitMethod::Blocks: return BlockHits(run, first, count, options, stop);
    default: return SweepHits(run, first, count, options, stop);
    }
}

std::optional<TCycleLimit> CycleLimit(const TTrialSettings& settings, std::uint32_t firstState,
                                      const TCycleLimitOptions& options, std::stop_token stop) {
    const std::int64_t distinct = DistinctTrials(settings.DrawsPerTrial);
    const auto hits = CycleLimitHits(settings, firstState, 0, distinct, options, std::move(stop));
    if (!hits) {
        return std::nullopt;
    }
    return TCycleLimit{*hits, distinct};
}

std::optional<TCycleLimit> CycleLimit(const TTrialSettings& settings, std::uint32_t firstState, std::stop_token stop) {
    return CycleLimit(settings, firstState, TCycleLimitOptions{}, std::move(stop));
}

std::optional<TCycleLimit> CycleLimitForSeed(const TTrialSettings& settings, std::uint32_t seed,
                                             const TCycleLimitOptions& options, std::stop_token stop) {
    TDrawGenerator generator;
    generator.Seed(seed);
    return CycleLimit(settings, generator.State(), options, std::move(stop));
}

std::optional<TCycleLimit> CycleLimitForSeed(const TTrialSettings& settings, std::uint32_t seed, std::stop_token stop) {
    return CycleLimitForSeed(settings, seed, TCycleLimitOptions{}, std::move(stop));
}

} // namespace corvanel
