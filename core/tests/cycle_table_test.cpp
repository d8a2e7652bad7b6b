// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/cycle_table.h"
#include "core/cycle_table_cache.h"
#include "core/engine_paths.h"
#include "core/generator_cycle.h"
#include "core/tests/full_passes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace corvanel {
namespace {

constexpr std::uint32_t Gap = TCycleTable::Gap;

struct TOutcome {
    TTrialTally Tally;
    std::uint32_t State = 0;
};

void ExpectSame(const TOutcome& actual, const TOutcome& expected) {
    EXPECT_EQ(actual.Tally.A, expected.Tally.A);
    EXPECT_EQ(actual.Tally.B, expected.Tally.B);
    EXPECT_EQ(actual.Tally.C, expected.Tally.C);
    EXPECT_EQ(actual.State, expected.State);
}

template <typename TRun>
TOutcome Outcome(std::uint32_t state, TRun&& run) {
    TDrawGenerator generator;
    generator.SetState(state);
    TOutcome outcome;
    outcome.Tally = run(generator);
    outcome.State = generator.State();
    return outcome;
}

TOutcome Reference(std::uint32_t state, std::int32_t pool, std::int32_t draws) {
    return Outcome(state, [&](TDrawGenerator& generator) {
        return RunTrialReference(generator, {pool, draws, 0, 0, 0});
    });
}

TOutcome FromTable(const TCycleTable& table, std::uint32_t state, std::int32_t draws) {
    return Outcome(state, [&](TDrawGenerator& generator) { return table.RunTrial(generator, draws); });
}

std::uint32_t SeededState(std::uint32_t seed) {
    TDrawGenerator generator;
    generator.Seed(seed);
    return generator.State();
}

TEST(GeneratorCycle, PositionAndStateFollowTheSteps) {
    // From position 0 across the first few 2^16 blocks, state by state.
    std::uint32_t state = 0;
    for (std::uint32_t position = 0; position < 4u * 0x10000u + 5u; ++position) {
        ASSERT_EQ(CyclePosition(state), position);
        ASSERT_EQ(CyclePosition(state | 0x80000000u), position) << "bit 31 plays no part";
        ASSERT_EQ(CycleState(position), state & CycleMask);
        state = TDrawGenerator::Step(state);
    }
    // Around the end of the cycle, and anywhere.
    std::vector<std::uint32_t> positions{CycleMask, CycleMask - 1u, 0x40000000u, 0x7FFF0000u, 0x0000FFFFu};
    std::mt19937 random(77u);
    for (int i = 0; i < 1000; ++i) {
        positions.push_back(static_cast<std::uint32_t>(random()) & CycleMask);
    }
    for (const std::uint32_t position : positions) {
        const std::uint32_t at = CycleState(position);
        ASSERT_EQ(CyclePosition(at), position);
        ASSERT_EQ(CycleState((position + 1u) & CycleMask), TDrawGenerator::Step(at) & CycleMask) << position;
    }
}

TEST(CycleTable, DirectBuildEqualsThePass) {
    if (!FullPasses) {
        GTEST_SKIP() << "whole passes only in optimised builds";
    }
    // Two cards, of one value each; all three cards, over 993 values.
    for (const std::int32_t pool : {-131074, 99}) {
        const auto direct = TCycleTable::Build(pool, TCycleTable::TBuild::Direct);
        const auto pass = TCycleTable::Build(pool, TCycleTable::TBuild::Pass);
        ASSERT_TRUE(direct && pass);
        const auto& expected = pass->Checkpoints();
        const auto& actual = direct->Checkpoints();
        ASSERT_EQ(actual.size(), TCycleTable::CheckpointCount);
        ASSERT_EQ(expected.size(), actual.size());
        EXPECT_EQ(std::memcmp(actual.data(), expected.data(), actual.size() * sizeof(TCardCounts)), 0)
            << "pool " << pool;
        // All 2^31 positions are counted: the last checkpoint is 2^16 per card value.
        const TCardCounts& total = actual.back();
        EXPECT_EQ(std::uint64_t{total.A} + total.B + total.C,
                  std::uint64_t{CardValueTotal(CardValueCounts(pool))} << 16);
    }
}

TEST(CycleTable, StopsWhenAskedTo) {
    std::stop_source stop;
    stop.request_stop();
    for (const auto how : {TCycleTable::TBuild::Direct, TCycleTable::TBuild::Pass}) {
        EXPECT_FALSE(TCycleTable::Build(-1, how, stop.get_token()).has_value());
    }
}

// The engine tests' pool sizes, but of 0 to 3, whose tables all take a whole
// pass, only 0 and 2; without full passes only pools whose cards own few
// generator values, so that the direct build is quick.
std::vector<std::int32_t> TablePools() {
    std::vector<std::int32_t> pools{99, 0, 2, 131076, 131077, 200000, -1, -131073, -131074, INT32_MIN, INT32_MAX};
    std::mt19937 random(20240607u);
    for (int i = 0; i < 3; ++i) {
        pools.push_back(static_cast<std::int32_t>(random()));
    }
    if (!FullPasses) {
        std::erase_if(pools, [](std::int32_t pool) { return CardValueTotal(CardValueCounts(pool)) > 16; });
    }
    return pools;
}

TEST(CycleTable, TrialsMatchTheReference) {
    // Starts from seeds and from chosen cycle positions: on and beside a
    // checkpoint, half a gap on, and just before the cycle wraps to position 0
    // (from CycleMask - 9, 9 draws end on the cycle's last position).
    std::vector<std::uint32_t> starts;
    for (const std::uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 1700000000u}) {
        starts.push_back(SeededState(seed));
    }
    for (const std::uint32_t position :
         {5u * Gap - 1u, 5u * Gap, 7u * Gap + Gap / 2u - 1u, CycleMask - 9u, CycleMask}) {
        starts.push_back(CycleState(position) | 0x80000000u);
    }
    const std::int32_t draws[] = {0,       -7,          1,       2,   9,       10,           11,       Gap / 2 - 1,
                                  Gap / 2, Gap / 2 + 1, Gap - 1, Gap, Gap + 1, 3 * Gap + 17, 1'000'000};
    for (const std::int32_t pool : TablePools()) {
        const auto table = TCycleTable::Build(pool);
        ASSERT_TRUE(table);
        for (const std::uint32_t start : starts) {
            for (const std::int32_t count : draws) {
                SCOPED_TRACE(testing::Message() << "pool " << pool << " start " << start << " draws " << count);
                ExpectSame(FromTable(*table, start, count), Reference(start, pool, count));
            }
        }
    }
}

TEST(CycleTable, LongestTrialsMatchTheLanes) {
    if (!FullPasses) {
        GTEST_SKIP() << "whole-cycle trials only in optimised builds";
    }
    const TEnginePath lanes = SupportedEnginePaths().front();
    // A pass-built and a direct-built table; from a seed, and across the wrap.
    struct Case {
        std::int32_t pool;
        std::uint32_t start;
        std::int32_t draws;
    };
    const Case cases[] = {
        {2, SeededState(1700000000u), INT32_MAX},
        {200000, CycleState(CycleMask - 3u), INT32_MAX - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool << " start " << c.start << " draws " << c.draws);
        const auto table = TCycleTable::Build(c.pool);
        ASSERT_TRUE(table);
        const TOutcome expected = Outcome(c.start, [&](TDrawGenerator& generator) {
            return RunTrialOn(lanes, generator, {c.pool, c.draws, 0, 0, 0});
        });
        ExpectSame(FromTable(*table, c.start, c.draws), expected);
    }
}

// Tables live in one cache for the whole process: each test starts and ends
// with it empty.
class CycleTableCache : public testing::Test {
protected:
    void SetUp() override { ForgetCycleTables(); }
    void TearDown() override { ForgetCycleTables(); }

    // Pools -1, -2, ...: one card value each, so built in well under a second.
    static std::int32_t CheapPool(std::size_t i) { return -1 - static_cast<std::int32_t>(i); }
};

// A table given to a trial is used only when it is the pool's and the trial
// long enough; in every case the trial is RunTrialReference's.
TEST_F(CycleTableCache, RunTrialWithTableMatchesTheReference) {
    const std::int32_t pool = CheapPool(0);
    const auto table = EnsureCycleTable(pool);
    const auto otherPools = EnsureCycleTable(99);
    ASSERT_TRUE(table && otherPools);
    for (const std::int32_t draws : {MinCycleTableDraws - 1, MinCycleTableDraws, 1'000'000}) {
        const std::uint32_t start = SeededState(11u);
        for (const TCycleTable* given : {table.get(), otherPools.get(), static_cast<const TCycleTable*>(nullptr)}) {
            ExpectSame(Outcome(
                           start,
                           [&](TDrawGenerator& g) {
                return RunTrialWithTable(g, {pool, draws, 0, 0, 0}, given);
                           }),
                       Reference(start, pool, draws));
        }
    }
}

TEST_F(CycleTableCache, KeepsTheMostRecentlyUsedTables) {
    std::vector<std::shared_ptr<const TCycleTable>> held;
    for (std::size_t i = 0; i < CycleTableCacheCapacity; ++i) {
        held.push_back(EnsureCycleTable(CheapPool(i)));
    }
    EXPECT_EQ(EnsureCycleTable(CheapPool(0)), held[0]) << "a ready table is not built again";
    // Pool 0 was just used, so pool 1 is the one to go.
    ASSERT_TRUE(EnsureCycleTable(CheapPool(CycleTableCacheCapacity)));
    EXPECT_TRUE(ReadyCycleTable(CheapPool(0)));
    EXPECT_FALSE(ReadyCycleTable(CheapPool(1)));
    for (std::size_t i = 2; i <= CycleTableCacheCapacity; ++i) {
        EXPECT_TRUE(ReadyCycleTable(CheapPool(i))) << i;
    }
    EXPECT_EQ(held[1]->PoolSize(), CheapPool(1)) << "a table in use outlives its eviction";
}

TEST_F(CycleTableCache, BuildsInTheBackgroundWhenAsked) {
    const std::int32_t pool = CheapPool(0);

    RequestCycleTable(pool);
    // Not a timing: only a bound on waiting for a build that takes milliseconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ReadyCycleTable(pool) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto table = ReadyCycleTable(pool);
    ASSERT_TRUE(table);
    EXPECT_EQ(EnsureCycleTable(pool), table);
    RequestCycleTable(pool); // ready already: nothing to do
    EXPECT_EQ(ReadyCycleTable(pool), table);
}

TEST_F(CycleTableCache, SharedByThreads) {
    // Threads run long trials through RunTrial, which takes a table when one
    // is ready and simulates otherwise, while the same threads and others
    // ensure, request and drop tables: every trial must still match the
    // reference, whichever way it went.
    const std::int32_t pools[] = {CheapPool(0), CheapPool(1), CheapPool(2)};
    constexpr std::int32_t Draws = 40'000;
    std::map<std::pair<std::int32_t, std::uint32_t>, TOutcome> expected;
    for (const std::int32_t pool : pools) {
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            expected[{pool, seed}] = Reference(SeededState(seed), pool, Draws);
        }
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 40; ++round) {
                const std::int32_t pool = pools[static_cast<std::size_t>(round + t) % 3];
                const auto seed = static_cast<std::uint32_t>(round % 8);
                if (t == 0 && round % 10 == 0) {
                    ForgetCycleTables();
                }
                if (t == 1) {
                    RequestCycleTable(pool);
                } else if (round % 3 == 0) {
                    EnsureCycleTable(pool);
                }
                const TOutcome actual = Outcome(SeededState(seed), [&](TDrawGenerator& g) {
                    return RunTrialWithTable(g, {pool, Draws, 0, 0, 0}, ReadyCycleTable(pool).get());
                });
                const TOutcome& want = expected.at({pool, seed});
                if (actual.Tally.A != want.Tally.A || actual.Tally.B != want.Tally.B ||
                    actual.Tally.C != want.Tally.C || actual.State != want.State) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace corvanel
