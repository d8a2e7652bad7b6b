// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_limit.h"

#include "core/cycle_table_cache.h"
#include "core/engine_paths.h"
#include "core/generator_cycle.h"
#include "core/tests/full_passes.h"
#include "core/trial_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace corvanel {
namespace {

constexpr std::int64_t Cycle = std::int64_t{1} << 31;

std::uint32_t SeededState(std::uint32_t seed) {
    TDrawGenerator generator;
    generator.Seed(seed);
    return generator.State();
}

// The generator's state before a run whose first draw is at this position.
std::uint32_t StateBeforePosition(std::uint32_t position) {
    return CycleState((position - 1u) & CycleMask) | 0x80000000u; // bit 31 plays no part
}

std::uint32_t LowestBit(std::int32_t draws) {
    const auto n = static_cast<std::uint32_t>(draws);
    return n & (~n + 1u);
}

// The plain way: the run's own first DistinctTrials trials, one after another
// from its first state, from the pool's table when one is ready, as a run
// would take them. They are the distinct trials, in run order.
std::int64_t PlainRunHits(const TTrialSettings& settings, std::uint32_t firstState) {
    const auto table = ReadyCycleTable(settings.PoolSize);
    TDrawGenerator generator;
    generator.SetState(firstState);
    std::vector<TTrialTally> tallies(1024);
    std::int64_t hits = 0;
    for (std::int64_t left = DistinctTrials(settings.DrawsPerTrial); left > 0;) {
        const auto batch = static_cast<std::size_t>(std::min<std::int64_t>(left, 1024));
        RunTrials(generator, settings, std::span(tallies.data(), batch), table.get());
        for (std::size_t i = 0; i < batch; ++i) {
            hits += IsHit(settings, tallies[i]) ? 1 : 0;
        }
        left -= static_cast<std::int64_t>(batch);
    }
    return hits;
}

// The distinct trials j in [first, first + count), in cycle order: trial j
// starts j * 2^v draws after the run's first trial.
std::int64_t PlainRangeHits(const TTrialSettings& settings, std::uint32_t firstState, std::int64_t first,
                            std::int64_t count) {
    const std::uint32_t stride = LowestBit(settings.DrawsPerTrial);
    const auto table = ReadyCycleTable(settings.PoolSize);
    std::int64_t hits = 0;
    for (std::int64_t j = first; j < first + count; ++j) {
        TDrawGenerator generator;
        generator.SetState(firstState);
        generator.Advance(static_cast<std::uint64_t>(j) * stride);
        hits += IsHit(settings, RunTrialWithTable(generator, settings, table.get())) ? 1 : 0;
    }
    return hits;
}

// An exact count by another road, for pools whose cards own few generator
// values: place every draw of a needed card on the cycle (each value's 2^16
// positions in closed form), then walk the window's start over the cycle from
// one change of the counts to the next, counting the starts p = p0 (mod 2^v)
// in each stretch where the counts make a hit.
std::int64_t EventHits(const TTrialSettings& settings, std::uint32_t firstState) {
    const auto n = static_cast<std::int64_t>(settings.DrawsPerTrial);
    const std::array<std::int32_t, 3> needs{settings.NeedA, settings.NeedB, settings.NeedC};
    struct TEvent {
        std::int64_t At;
        std::size_t Card;
        int Change;
    };
    std::vector<TEvent> events;
    std::array<std::int64_t, 3> counts{}; // in the window starting at 0
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(GeneratorValueCount); ++value) {
        const std::uint32_t card = DrawIndex(settings.PoolSize, value);
        if (card > 2 || needs[card] <= 0) {
            continue;
        }
        TCycleStructure::Get().ForEachPositionOf(static_cast<std::uint32_t>(value), [&](std::uint32_t q) {
            // The windows [p, p + n) holding q start at q - n + 1 .. q, round the cycle.
            counts[card] += q < n ? 1 : 0;
            const std::int64_t enters = (q - n + 1 + Cycle) % Cycle;
            const std::int64_t leaves = (q + 1) % Cycle;
            if (enters != 0) {
                events.push_back({enters, card, +1});
            }
            if (leaves != 0) {
                events.push_back({leaves, card, -1});
            }
        });
    }
    std::sort(events.begin(), events.end(), [](const TEvent& l, const TEvent& r) { return l.At < r.At; });
    events.push_back({Cycle, 0, 0});

    const std::int64_t stride = LowestBit(settings.DrawsPerTrial);
    const std::int64_t residue = (CyclePosition(firstState) + 1) % stride;
    const auto startsBelow = [&](std::int64_t x) { return x > residue ? (x - residue - 1) / stride + 1 : 0; };
    std::int64_t hits = 0;
    std::int64_t from = 0;
    for (const TEvent& event : events) {
        const TTrialTally tally{static_cast<std::int32_t>(counts[0]), static_cast<std::int32_t>(counts[1]),
                                static_cast<std::int32_t>(counts[2])};
        if (IsHit(settings, tally)) {
            hits += startsBelow(event.At) - startsBelow(from);
        }
        counts[event.Card] += event.Change;
        from = event.At;
    }
    return hits;
}

// Every method, and for parts of the cycle every vector path (Reference
// slides one window at a time) and a single thread; a whole cycle takes each
// method once on the chosen path.
std::vector<TCycleLimitOptions> EveryMethod(const TTrialSettings& settings, bool wholeCycle) {
    std::vector<TCycleLimitOptions> options;
    options.push_back({TCycleLimitMethod::Tables, std::nullopt, 0});
    if (DistinctTrials(settings.DrawsPerTrial) <= (1 << 20)) {
        options.push_back({TCycleLimitMethod::Blocks, std::nullopt, 0});
    }
    if (wholeCycle) {
        options.push_back({TCycleLimitMethod::Sweep, std::nullopt, 0});
        return options;
    }
    for (const TEnginePath path : SupportedEnginePaths()) {
        options.push_back({TCycleLimitMethod::Sweep, path, 0});
    }
    options.push_back({TCycleLimitMethod::Sweep, std::nullopt, 1});
    return options;
}

std::string Describe(const TCycleLimitOptions& options) {
    const char* names[] = {"auto", "tables", "blocks", "sweep"};
    std::string text = names[static_cast<int>(options.Method)];
    if (options.Path) {
        text += std::string("/") + std::string(EnginePathName(*options.Path));
    }
    return text + " threads " + std::to_string(options.Threads);
}

TEST(CycleLimit, DistinctTrials) {
    const std::pair<std::int32_t, std::int64_t> cases[] = {
        {1 << 20, 2048},
        {4096, 524288},
        {1 << 30, 2},
        {250, std::int64_t{1} << 30},
        {1, Cycle},
        {3, Cycle},
        {INT32_MAX, Cycle},
        {2, std::int64_t{1} << 30},
        {12288, 524288},
        {100'000'000, 1 << 23},
        {0, 1},
        {-1, 1},
        {-4096, 1},
        {INT32_MIN, 1},
    };
    for (const auto& [draws, distinct] : cases) {
        EXPECT_EQ(DistinctTrials(draws), distinct) << draws;
    }
    EXPECT_EQ(DistinctTrialsAmong(250, 10), 10);
    EXPECT_EQ(DistinctTrialsAmong(1 << 30, 5), 2);
    EXPECT_EQ(DistinctTrialsAmong(250, INT64_MAX), std::int64_t{1} << 30);
    EXPECT_EQ(DistinctTrialsAmong(0, 7), 1);
    EXPECT_EQ(DistinctTrialsAmong(99, 0), 0);
    EXPECT_EQ(DistinctTrialsAmong(99, -3), 0);
}

// Every trial hits, or none can: the answer needs no draws, so these are
// quick in any build.
struct TCycleLimitKnownCase {
    const char* name;
    TTrialSettings settings;
    std::int64_t hits;
    std::int64_t trials;
};
const TCycleLimitKnownCase CycleLimitKnownRows[] = {
    {"EmptyTrialsNothingNeeded", {99, 0, 0, 0, 0}, 1, 1},
    {"EmptyTrialsANeeded", {99, 0, 1, 0, 0}, 0, 1},
    {"NegativeDrawsNothingNeeded", {99, -5, -1, INT32_MIN, 0}, 1, 1},
    {"NegativeDrawsCNeeded", {99, INT32_MIN, 0, 0, 1}, 0, 1},
    {"NothingNeeded", {99, 250, 0, 0, 0}, std::int64_t{1} << 30, std::int64_t{1} << 30},
    {"MostDrawsNothingNeeded", {99, INT32_MAX, -3, INT32_MIN, 0}, Cycle, Cycle},
    {"BOwnsNoGeneratorValue", {200000, 251, 0, 1, 0}, 0, Cycle},
    {"NorCForANegativePool", {-5, 1 << 20, 0, 0, 1}, 0, 2048},
    {"NeedsMoreDrawsThanATrialHas", {99, 250, 100, 100, 51}, 0, std::int64_t{1} << 30},
    {"FourANeededInThreeDraws", {99, 3, 4, 0, 0}, 0, Cycle},
};

class CycleLimitKnownCases : public testing::TestWithParam<TCycleLimitKnownCase> {};

TEST_P(CycleLimitKnownCases, KnownWithoutCounting) {
    const TCycleLimitKnownCase& c = GetParam();
    const auto limit = CycleLimitForSeed(c.settings, 1700000000u);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->Hits, c.hits) << c.settings.PoolSize << " " << c.settings.DrawsPerTrial;
    EXPECT_EQ(limit->Trials, c.trials) << c.settings.PoolSize << " " << c.settings.DrawsPerTrial;
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleLimitKnownCases, testing::ValuesIn(CycleLimitKnownRows),
                         [](const testing::TestParamInfo<TCycleLimitKnownCase>& row) {
    return std::string(row.param.name);
});

TEST(CycleLimit, NothingWhenStopped) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(CycleLimit({99, 250, 2, 2, 0}, SeededState(0), stop.get_token()));
    EXPECT_FALSE(CycleLimitHits({99, 1 << 20, 2, 2, 0}, SeededState(0), 0, 10, {}, stop.get_token()));
    // The flag a signal handler sets does the same.
    const std::atomic<bool> flag{true};
    TCycleLimitOptions options;
    options.Stop = &flag;
    EXPECT_FALSE(CycleLimitForSeed({99, 250, 2, 2, 0}, 0u, options));
}

// Tables live in one cache for the whole process: each of these cases starts
// and ends with it empty, so a table ready from an earlier case changes no
// method's choice.
template <class TRow>
class CycleTablesForgotten : public testing::TestWithParam<TRow> {
protected:
    void SetUp() override { ForgetCycleTables(); }
    void TearDown() override { ForgetCycleTables(); }
};

// Stopped while it counts, on one thread: each method gives up part way and
// says so, never a count of part of the cycle.
struct TCycleLimitStoppedCase {
    const char* name;
    TCycleLimitMethod method;
    TTrialSettings settings;
};
const TCycleLimitStoppedCase CycleLimitStoppedRows[] = {
    {"Sweep", TCycleLimitMethod::Sweep, {99, 250, 2, 2, 0}},
    {"Blocks", TCycleLimitMethod::Blocks, {99, 1 << 20, 2, 2, 0}},
};

class CycleLimitStoppedCases : public CycleTablesForgotten<TCycleLimitStoppedCase> {};

TEST_P(CycleLimitStoppedCases, NothingWhenStoppedWhileCounting) {
    const TCycleLimitStoppedCase& c = GetParam();
    std::stop_source stop;
    TCycleLimitOptions options;
    options.Method = c.method;
    options.Threads = 1;
    options.Path = TEnginePath::Reference; // seconds of work: the stop comes first
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.request_stop();
    });
    EXPECT_FALSE(CycleLimit(c.settings, SeededState(0), options, stop.get_token())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleLimitStoppedCases, testing::ValuesIn(CycleLimitStoppedRows),
                         [](const testing::TestParamInfo<TCycleLimitStoppedCase>& row) {
    return std::string(row.param.name);
});

// Parts of the cycle, trial by trial against the run's own trials, by every
// method and vector path, n odd and even. Starts just before the cycle's last
// position, so the windows cross from its end to position 0.
struct TCycleLimitPartsCase {
    const char* name;
    TTrialSettings settings;
    std::uint32_t firstState;
    std::int64_t first, count;
};
const std::uint32_t nearEnd = StateBeforePosition(CycleMask - 99u);
const TCycleLimitPartsCase CycleLimitPartsRows[] = {
    {"OddEveryPositionStartsOne", {99, 251, 2, 2, 0}, nearEnd, 0, 6000},
    {"Defaults", {99, 250, 2, 2, 0}, SeededState(0), 1000, 6000},
    {"AOnly", {99, 1000, 10, 0, 0}, SeededState(7), 5000, 6000},
    {"COnlyByTheValue32767", {2, 77, 0, 0, 1}, nearEnd, 0, 6000},
    {"AllThreeWindowStep32", {99, 96, 1, 1, 1}, SeededState(3), 12345, 6000},
    {"WrappedProducts", {1000000, 8191, 1, 0, 0}, nearEnd, 0, 6000},
    {"EveryEvenValueIsA", {INT32_MIN, 33, 17, 0, 0}, SeededState(1), 100, 6000},
    {"LongFirstWindowsDrawn", {2, 20001, 10001, 0, 0}, SeededState(4), 0, 1000},
};

class CycleLimitPartsCases : public CycleTablesForgotten<TCycleLimitPartsCase> {};

TEST_P(CycleLimitPartsCases, PartsMatchTheTrials) {
    const TCycleLimitPartsCase& c = GetParam();
    std::map<std::int64_t, std::int64_t> expected; // by count
    for (const TCycleLimitOptions& options : EveryMethod(c.settings, false)) {
        std::int64_t count = c.count;
        if (!FullPasses) {
            if (options.Method == TCycleLimitMethod::Blocks) {
                continue; // a pass over the whole cycle
            }
            if (options.Method == TCycleLimitMethod::Tables) {
                if (CardValueTotal(CardValueCounts(c.settings.PoolSize)) > 1500) {
                    continue; // a table built by a pass
                }
                count = 500; // each trial draws about a checkpoint gap
            }
        }
        SCOPED_TRACE(testing::Message() << "pool " << c.settings.PoolSize << " draws " << c.settings.DrawsPerTrial
                                        << " " << Describe(options));
        const auto hits = CycleLimitHits(c.settings, c.firstState, c.first, count, options);
        ASSERT_TRUE(hits);
        if (!expected.contains(count)) {
            expected[count] = PlainRangeHits(c.settings, c.firstState, c.first, count);
        }
        EXPECT_EQ(*hits, expected[count]);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleLimitPartsCases, testing::ValuesIn(CycleLimitPartsRows),
                         [](const testing::TestParamInfo<TCycleLimitPartsCase>& row) {
    return std::string(row.param.name);
});

// Windows nearly as long as the cycle, and long ones between: the first window
// of each lane then comes from the complement of the window or from the
// pool's cycle table (here ready, so the plain trials are quick too).
TEST(CycleLimit, LongWindowPartsMatchTheTrials) {
    constexpr std::int32_t AllOfA = 331 << 16; // pool 99: each card owns 331 values
    const std::int64_t count = FullPasses ? 2000 : 500;
    const auto table = EnsureCycleTable(99);
    ASSERT_TRUE(table);
    const std::uint32_t firstState = SeededState(12345u);
    // Need A at the most any of these windows has: A drifts by a draw now and
    // then from one window to the next, so some hit and some miss.
    TTrialSettings middle{99, 1'000'001, 0, 0, 0};
    for (std::int64_t j = 0; j < count; ++j) {
        TDrawGenerator generator;
        generator.SetState(firstState);
        generator.Advance(static_cast<std::uint64_t>(j));
        middle.NeedA = std::max(middle.NeedA, RunTrialWithTable(generator, middle, table.get()).A);
    }
    struct Case {
        TTrialSettings settings;
        std::int64_t first;
    };
    const Case cases[] = {
        {{99, INT32_MAX, AllOfA, 0, 0}, 0},             // a hit unless the one left out is an A
        {{99, INT32_MAX - 2, AllOfA, AllOfA, 0}, 3000}, // nor A nor B among the three left out
        {middle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draws " << c.settings.DrawsPerTrial);
        const std::int64_t expected = PlainRangeHits(c.settings, firstState, c.first, count);
        EXPECT_GT(expected, 0);
        EXPECT_LT(expected, count);
        for (const auto path : {std::optional<TEnginePath>{}, std::optional{TEnginePath::Reference}}) {
            const TCycleLimitOptions options{TCycleLimitMethod::Sweep, path, 0};
            SCOPED_TRACE(Describe(options));
            const auto hits = CycleLimitHits(c.settings, firstState, c.first, count, options);
            ASSERT_TRUE(hits);
            EXPECT_EQ(*hits, expected);
        }
    }
    ForgetCycleTables();
}

// Whole limits, few distinct trials: the run's own first D trials. The first
// case by every method, the others as CycleLimit picks (blocks, as no table
// of theirs is ready).
struct TCycleLimitFewDistinctCase {
    const char* name;
    TTrialSettings settings;
    std::uint32_t seed;
    bool everyMethod;
};
const TCycleLimitFewDistinctCase CycleLimitFewDistinctRows[] = {
    {"Trials2048NeedsAtTheMean", {99, 1 << 20, 10592, 10592, 0}, 0u, true},
    {"ThreeBlocksATrial", {99, 12288, 124, 124, 0}, 5u, false},
    {"TwoTrialsHalvesOfTheCycle", {10, 1 << 30, 107380736, 0, 0}, 1u, false}, // A at the mean
};

class CycleLimitFewDistinctCases : public CycleTablesForgotten<TCycleLimitFewDistinctCase> {};

TEST_P(CycleLimitFewDistinctCases, FewDistinctTrialsMatchThePlainRun) {
    if (!FullPasses) {
        GTEST_SKIP() << "whole passes over the cycle only in optimised builds";
    }
    const TCycleLimitFewDistinctCase& c = GetParam();
    const std::uint32_t firstState = SeededState(c.seed);
    const std::int64_t expected = PlainRunHits(c.settings, firstState);
    SCOPED_TRACE(testing::Message() << "pool " << c.settings.PoolSize << " draws " << c.settings.DrawsPerTrial
                                    << " plain " << expected);
    const auto limit = CycleLimit(c.settings, firstState);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->Hits, expected);
    EXPECT_EQ(limit->Trials, DistinctTrials(c.settings.DrawsPerTrial));
    if (c.everyMethod) {
        for (const TCycleLimitOptions& options : EveryMethod(c.settings, true)) {
            SCOPED_TRACE(Describe(options));
            EXPECT_EQ(CycleLimit(c.settings, firstState, options)->Hits, expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleLimitFewDistinctCases, testing::ValuesIn(CycleLimitFewDistinctRows),
                         [](const testing::TestParamInfo<TCycleLimitFewDistinctCase>& row) {
    return std::string(row.param.name);
});

// Whole limits, many distinct trials (n odd: all 2^31 windows): against the
// exact count by placing the cards' draws on the cycle.
struct TCycleLimitManyDistinctCase {
    const char* name;
    TTrialSettings settings;
    std::uint32_t seed;
};
const TCycleLimitManyDistinctCase CycleLimitManyDistinctRows[] = {
    {"NegativePoolOddDraws", {-5, 1'000'001, 31, 0, 0}, 0u},
    {"AllThreeWindowStep64", {1000000, 600'000, 37, 18, 19}, 3u},
    {"FirstWindowWithNoC", {32767, 250, 0, 0, 1}, 1700000000u},
};

class CycleLimitManyDistinctCases : public testing::TestWithParam<TCycleLimitManyDistinctCase> {};

TEST_P(CycleLimitManyDistinctCases, ManyDistinctTrialsMatchTheCardPositions) {
    if (!FullPasses) {
        GTEST_SKIP() << "whole sweeps over the cycle only in optimised builds";
    }
    const TCycleLimitManyDistinctCase& c = GetParam();
    const std::uint32_t firstState = SeededState(c.seed);
    const std::int64_t expected = EventHits(c.settings, firstState);
    SCOPED_TRACE(testing::Message() << "pool " << c.settings.PoolSize << " draws " << c.settings.DrawsPerTrial
                                    << " expected " << expected);
    EXPECT_GT(expected, 0);
    EXPECT_LT(expected, DistinctTrials(c.settings.DrawsPerTrial));
    const auto limit = CycleLimit(c.settings, firstState);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->Hits, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, CycleLimitManyDistinctCases, testing::ValuesIn(CycleLimitManyDistinctRows),
                         [](const testing::TestParamInfo<TCycleLimitManyDistinctCase>& row) {
    return std::string(row.param.name);
});

} // namespace
} // namespace corvanel
