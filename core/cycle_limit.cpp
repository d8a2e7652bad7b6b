// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_limit.h"

#include "core/card_needs.h"
#include "core/cycle_table.h"
#include "core/cycle_table_cache.h"
#include "core/detail/lane_kernel.h"
#include "core/generator_cycle.h"
#include "core/trial_batch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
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

// A direct table build costs about as much time per card value as simulating
// this many draws (0.11 ms against 175 ms for the 2^31 draws of a pass, cycle
// table benchmark).
constexpr std::uint64_t DirectBuildDrawsPerValue = std::uint64_t{1} << 20;

// Tasks per thread, so that a busy core does not hold up the rest.
constexpr unsigned TasksPerThread = 8;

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
    if (options.Threads != 0) {
        return options.Threads;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs work(0) .. work(count - 1) on up to `threads` threads, the calling one
// among them. False when stopped before all were done; an exception from
// work stops the rest and is thrown on.
bool ParallelFor(std::size_t count, unsigned threads, const std::stop_token& stop,
                 const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto run = [&] {
        try {
            while (!stop.stop_requested()) {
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
            next.store(count);
        }
    };
    {
        const std::size_t helpers = std::min<std::size_t>(threads, count) - (count > 0 ? 1u : 0u);
        std::vector<std::jthread> pool;
        pool.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i) {
            pool.emplace_back(run);
        }
        run();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return done.load() == count;
}

// ---------------------------------------------------------------------------
// Counting one window.

// The counts in windows of the run's length, by whichever is cheapest for
// `windows` of them counted on `threads` threads: drawing the window, drawing
// its complement (a window nearly as long as the cycle) and subtracting from
// the cycle's totals, or the pool's cycle table, built first on this thread
// if need be. Costs in draws' time.
class TWindowCounter {
public:
    TWindowCounter(const TRunCycle& run, std::uint64_t windows, unsigned threads) : run_(run) {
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
            const std::uint64_t build = TCycleTable::FasterBuild(pool) == TCycleTable::TBuild::Direct
                ? CardValueTotal(CardValueCounts(pool)) * DirectBuildDrawsPerValue
                : CycleLength;
            if (build + lookUps < drawing) {
                table_ = EnsureCycleTable(pool);
                return;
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
        return RunTrialOn(TrialEnginePath(count), generator, {run_.Settings.PoolSize, count, 0, 0, 0});
    }

    const TRunCycle& run_;
    std::shared_ptr<const TCycleTable> table_;
    bool fromComplement_ = false;
    TAtMost total_{};
};

// ---------------------------------------------------------------------------
// The sweep: each vector lane slides a window along its own stretch of the
// cycle. Per step a draw leaves at the window's start and one enters at its
// end (two generator streams n positions apart), and every 2^v steps the
// window is one of the run's distinct trials and is tested.

// What the lanes compare. Keys and limits as the trial lanes use them (a
// draw's card index is <= x when its key is <= Limits[x]); only the counts a
// needed card depends on are kept.
struct TSweepPlan {
    bool KeyIsValue = true;
    std::uint32_t Pool = 0;
    std::array<std::uint32_t, 3> Limits{};
    // Needs of 0 or less are 0, always met.
    std::array<std::uint32_t, 3> Needs{};
    // Bit x: count draws of card index <= x. A needs bit 0, B bits 0 and 1,
    // C bits 1 and 2; so 1, 3, 6 or 7 (A and C take B's count between them).
    unsigned Track = 7;
};

TSweepPlan MakeSweepPlan(const TTrialSettings& settings) {
    const lanes::TLanePlan lanePlan = lanes::MakeLanePlan(settings.PoolSize);
    TSweepPlan plan;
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

// A group of streams, one per lane: arrays of Streams entries, AtMost as
// three such arrays one after another.
struct TSweepStreams {
    std::uint32_t Windows = 1; // per stream, at least 1
    std::uint32_t Stride = 1;  // steps from one tested window to the next
    const std::uint32_t* Out = nullptr;    // doubled state before the window's first draw
    const std::uint32_t* In = nullptr;     // doubled state before the draw after its last
    const std::uint32_t* AtMost = nullptr; // the first window's counts of index <= 0, 1, 2
};

// Hits among all the streams' tested windows.
using TSweepKernel = std::uint64_t (*)(const TSweepPlan& plan, const TSweepStreams& streams);

template <typename TVectors, std::size_t UnrollCount>
struct TSweepIsa {
    using TWord = typename TVectors::TWord;
    using TSigned = typename TVectors::TSigned;
    static constexpr std::size_t Lanes = sizeof(TWord) / sizeof(std::uint32_t);
    static constexpr std::size_t Unroll = UnrollCount;
    static constexpr std::size_t Streams = Lanes * Unroll;
};

// Helpers take and give vectors by reference only: by value, the
// default-target instantiations would change the ABI (-Wpsabi), though all
// of them are inlined.

// One step of the window: `count` loses the leaving draw and gains the
// entering one if their card index is <= the limit (compares give -1 for true).
template <typename TWord, bool KeyIsValue>
[[gnu::always_inline]] inline void CountStep(TWord& count, const TWord& leaving, const TWord& entering,
                                             const TWord& pool, const TWord& limit) {
    using TSigned = decltype(leaving < leaving);
    // Doubled states: the value is bits 17..31.
    const TWord left = leaving >> 17;
    const TWord entered = entering >> 17;
    if constexpr (KeyIsValue) {
        // Values and their limits fit a signed compare, which every vector set has.
        count += (TWord)((TSigned)left <= (TSigned)limit) - (TWord)((TSigned)entered <= (TSigned)limit);
    } else {
        count += (TWord)(pool * left <= limit) - (TWord)(pool * entered <= limit);
    }
}

// The plan in vectors. Named members, not arrays filled in a loop: GCC took
// such arrays apart into scalars and compared lane by lane.
template <typename TIsa>
struct TSweepConstants {
    using TWord = typename TIsa::TWord;

    explicit TSweepConstants(const TSweepPlan& plan)
        : Pool(TWord{} + plan.Pool), Limit0(TWord{} + plan.Limits[0]), Limit1(TWord{} + plan.Limits[1]),
          Limit2(TWord{} + plan.Limits[2]), Need0(TWord{} + plan.Needs[0]), Need1(TWord{} + plan.Needs[1]),
          Need2(TWord{} + plan.Needs[2]) {}

    TWord Mul = TWord{} + TDrawGenerator::Multiplier;
    TWord Add = TWord{} + TDrawGenerator::Increment * 2u;
    TWord Pool, Limit0, Limit1, Limit2;
    TWord Need0, Need1, Need2;
};

// The counts of one vector of streams: draws of card index <= 0, 1 and 2 in
// the current window, and hits so far.
template <typename TIsa>
struct TSweepCounts {
    typename TIsa::TWord AtMost0, AtMost1, AtMost2, Hits;
};

// Hits gains 1 when the window hits. Counts and needs lie in 0 .. 2^31 - 1,
// so a count falls short of its need exactly when their difference has its
// top bit set. (Arithmetic, not compares: GCC split compares against the
// needs into scalar ones here.)
template <typename TIsa, unsigned Track>
[[gnu::always_inline]] inline void CountHit(TSweepCounts<TIsa>& counts, const TSweepConstants<TIsa>& k) {
    using TWord = typename TIsa::TWord;
    TWord shortfall{};
    if constexpr ((Track & 1u) != 0) {
        shortfall |= counts.AtMost0 - k.Need0;
    }
    if constexpr ((Track & 3u) == 3u) {
        shortfall |= counts.AtMost1 - counts.AtMost0 - k.Need1;
    }
    if constexpr ((Track & 6u) == 6u) {
        shortfall |= counts.AtMost2 - counts.AtMost1 - k.Need2;
    }
    counts.Hits += ~shortfall >> 31;
}

template <typename TIsa, bool KeyIsValue, unsigned Track>
[[gnu::always_inline]] inline std::uint64_t Sweep(const TSweepPlan& plan, const TSweepStreams& streams) {
    using TWord = typename TIsa::TWord;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::size_t count = TIsa::Streams;

    const TSweepConstants<TIsa> k(plan);
    TWord out[unroll];
    TWord in[unroll];
    TSweepCounts<TIsa> counts[unroll];
    for (std::size_t u = 0; u < unroll; ++u) {
        lanes::LoadVec(out[u], streams.Out + u * lanes);
        lanes::LoadVec(in[u], streams.In + u * lanes);
        lanes::LoadVec(counts[u].AtMost0, streams.AtMost + u * lanes);
        lanes::LoadVec(counts[u].AtMost1, streams.AtMost + count + u * lanes);
        lanes::LoadVec(counts[u].AtMost2, streams.AtMost + 2 * count + u * lanes);
        counts[u].Hits = TWord{};
    }

    for (std::uint32_t window = 0;; ++window) {
        for (std::size_t u = 0; u < unroll; ++u) {
            CountHit<TIsa, Track>(counts[u], k);
        }
        if (window + 1u == streams.Windows) {
            break;
        }
        for (std::uint32_t step = 0; step < streams.Stride; ++step) {
#pragma GCC unroll 8
            for (std::size_t u = 0; u < unroll; ++u) {
                out[u] = out[u] * k.Mul + k.Add;
                in[u] = in[u] * k.Mul + k.Add;
                if constexpr ((Track & 1u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost0, out[u], in[u], k.Pool, k.Limit0);
                }
                if constexpr ((Track & 2u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost1, out[u], in[u], k.Pool, k.Limit1);
                }
                if constexpr ((Track & 4u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost2, out[u], in[u], k.Pool, k.Limit2);
                }
            }
        }
    }

    std::uint64_t total = 0;
    for (std::size_t u = 0; u < unroll; ++u) {
        std::uint32_t words[lanes];
        std::memcpy(words, &counts[u].Hits, sizeof(words));
        for (const std::uint32_t word : words) {
            total += word;
        }
    }
    return total;
}

template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline std::uint64_t SweepTracked(const TSweepPlan& plan, const TSweepStreams& streams) {
    switch (plan.Track) {
    case 1u: return Sweep<TIsa, KeyIsValue, 1u>(plan, streams);
    case 3u: return Sweep<TIsa, KeyIsValue, 3u>(plan, streams);
    case 6u: return Sweep<TIsa, KeyIsValue, 6u>(plan, streams);
    default: return Sweep<TIsa, KeyIsValue, 7u>(plan, streams);
    }
}

template <typename TIsa>
[[gnu::always_inline]] inline std::uint64_t SweepWith(const TSweepPlan& plan, const TSweepStreams& streams) {
    return plan.KeyIsValue ? SweepTracked<TIsa, true>(plan, streams) : SweepTracked<TIsa, false>(plan, streams);
}

struct TVectors4 {
    using TWord [[gnu::vector_size(4)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(4)]] = std::int32_t;
};

struct TVectors16 {
    using TWord [[gnu::vector_size(16)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(16)]] = std::int32_t;
};

using TOneLaneIsa = TSweepIsa<TVectors4, 1>;
using TBaselineIsa = TSweepIsa<TVectors16, 4>;

std::uint64_t SweepOneLane(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TOneLaneIsa>(plan, streams);
}

std::uint64_t SweepBaseline(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TBaselineIsa>(plan, streams);
}

#ifdef CORVANEL_X86_LANES
struct TVectors32 {
    using TWord [[gnu::vector_size(32)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(32)]] = std::int32_t;
};

struct TVectors64 {
    using TWord [[gnu::vector_size(64)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(64)]] = std::int32_t;
};

using TAvx2Isa = TSweepIsa<TVectors32, 4>;
using TAvx512Isa = TSweepIsa<TVectors64, 4>;

[[gnu::target("avx2")]]
std::uint64_t SweepAvx2(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TAvx2Isa>(plan, streams);
}

[[gnu::target("avx512f,avx512bw")]]
std::uint64_t SweepAvx512(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TAvx512Isa>(plan, streams);
}
#endif

struct TSweepEntry {
    TSweepKernel Kernel;
    std::size_t Streams;
};

constexpr TSweepEntry OneLaneEntry{SweepOneLane, TOneLaneIsa::Streams};

TSweepEntry SweepEntry(TEnginePath path) {
    if (!CpuHasEnginePath(path)) {
        path = TEnginePath::Baseline;
    }
    switch (path) {
#ifdef CORVANEL_X86_LANES
    case TEnginePath::Avx512: return {SweepAvx512, TAvx512Isa::Streams};
    case TEnginePath::Avx2: return {SweepAvx2, TAvx2Isa::Streams};
#endif
    case TEnginePath::Reference: return OneLaneEntry;
    default: return {SweepBaseline, TBaselineIsa::Streams};
    }
}

struct TSweepTask {
    std::int64_t First = 0; // distinct trial of the first stream's first window
    std::uint32_t Windows = 1;
    bool OneLane = false;
};

std::optional<std::int64_t> SweepHits(const TRunCycle& run, std::int64_t first, std::int64_t count,
                                      const TCycleLimitOptions& options, const std::stop_token& stop) {
    const TSweepEntry vectors = SweepEntry(options.Path.value_or(ChosenEnginePath()));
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

    const TSweepPlan plan = MakeSweepPlan(run.Settings);
    const TWindowCounter counter(run, firstWindows, threads);
    std::atomic<std::uint64_t> hits{0};
    const bool done = ParallelFor(tasks.size(), threads, stop, [&](std::size_t i) {
        const TSweepTask& task = tasks[i];
        const TSweepEntry& entry = task.OneLane ? OneLaneEntry : vectors;
        std::vector<std::uint32_t> words(5 * entry.Streams);
        const std::span out(words.data(), entry.Streams);
        const std::span in(words.data() + entry.Streams, entry.Streams);
        const std::span atMost(words.data() + 2 * entry.Streams, 3 * entry.Streams);
        for (std::size_t s = 0; s < entry.Streams; ++s) {
            const std::uint32_t start = run.Start(task.First + static_cast<std::int64_t>(s) * task.Windows);
            out[s] = StateBefore(start) * 2u;
            in[s] = StateBefore((start + run.Draws) & CycleMask) * 2u;
            const TAtMost counts = counter.AtMost(start);
            for (std::size_t x = 0; x < counts.size(); ++x) {
                atMost[x * entry.Streams + s] = counts[x];
            }
        }
        hits += entry.Kernel(plan, {task.Windows, run.Stride, out.data(), in.data(), atMost.data()});
    });
    if (!done) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(hits.load());
}

// ---------------------------------------------------------------------------
// Blocks: the cycle cut into D blocks of 2^v draws from p0; distinct trial j
// is blocks j .. j + n / 2^v - 1 (round the cycle).

std::optional<std::int64_t> BlockHits(const TRunCycle& run, std::int64_t first, std::int64_t count,
                                      const TCycleLimitOptions& options, const std::stop_token& stop) {
    const std::uint32_t part = std::min(run.Stride, MaxBlockPart);
    const std::uint32_t partsPerBlock = run.Stride / part;
    const std::size_t partCount = CycleLength / part;
    const unsigned threads = ThreadCount(options);
    const TTrialSettings partSettings{run.Settings.PoolSize, static_cast<std::int32_t>(part), 0, 0, 0};

    std::vector<TTrialTally> parts(partCount);
    const std::size_t perTask = std::max<std::size_t>(1, partCount / (std::size_t{threads} * TasksPerThread));
    const std::size_t taskCount = (partCount + perTask - 1) / perTask;
    const bool done = ParallelFor(taskCount, threads, stop, [&](std::size_t task) {
        const std::size_t begin = task * perTask;
        const std::size_t end = std::min(partCount, begin + perTask);
        TDrawGenerator generator;
        generator.SetState(StateBefore((run.FirstStart + static_cast<std::uint32_t>(begin) * part) & CycleMask));
        const std::span tallies(parts.data() + begin, end - begin);
        if (options.Path) {
            RunTrialsOn(*options.Path, generator, partSettings, tallies);
        } else {
            RunTrials(generator, partSettings, tallies);
        }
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
                                      const TCycleLimitOptions& options, const std::stop_token& stop) {
    const std::shared_ptr<const TCycleTable> table = EnsureCycleTable(run.Settings.PoolSize);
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

std::optional<std::int64_t> CycleLimitHits(const TTrialSettings& settings, std::uint32_t firstState,
                                           std::int64_t first, std::int64_t count,
                                           const TCycleLimitOptions& options, std::stop_token stop) {
    const std::int64_t distinct = DistinctTrials(settings.DrawsPerTrial);
    first = std::clamp<std::int64_t>(first, 0, distinct);
    count = std::clamp<std::int64_t>(count, 0, distinct - first);
    if (stop.stop_requested()) {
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

std::optional<TCycleLimit> CycleLimit(const TTrialSettings& settings, std::uint32_t firstState,
                                      std::stop_token stop) {
    return CycleLimit(settings, firstState, TCycleLimitOptions{}, std::move(stop));
}

std::optional<TCycleLimit> CycleLimitForSeed(const TTrialSettings& settings, std::uint32_t seed,
                                             std::stop_token stop) {
    TDrawGenerator generator;
    generator.Seed(seed);
    return CycleLimit(settings, generator.State(), std::move(stop));
}

} // namespace corvanel
