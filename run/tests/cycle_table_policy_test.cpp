// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/cycle_table_policy.h"

#include "core/cycle_table_cache.h"
#include "run/run_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace corvanel {
namespace {

// Pool -1: one card value, so its table builds in a moment.
constexpr std::int32_t CheapPool = -1;

TEST(CycleTablePolicy, WhenATablePays) {
    // A window's tick: from a draw count that takes milliseconds to simulate.
    struct TickCase {
        std::int32_t draws;
        bool wants;
    };
    const TickCase ticks[] = {
        {BackgroundTableDraws - 1, false}, {BackgroundTableDraws, true}, {INT32_MAX, true}, {-1, false}};
    for (const TickCase& c : ticks) {
        EXPECT_EQ(WantsBackgroundTable({99, c.draws, 0, 0, 0}), c.wants) << c.draws;
    }
    // A headless run: long trials, and more draws in all than the faster
    // build costs: for pool 3 (32767 card values) a pass over the cycle, 2^31
    // draws; for pool 99 a direct build of its 993 card values at 2^20 draws'
    // time each.
    struct RunCase {
        std::int32_t pool;
        std::int32_t draws;
        std::int64_t trials;
        bool wants;
    };
    const RunCase runs[] = {
        {3, 1'000'000, 1'000'000, true},
        {3, INT32_MAX, 2, true},
        {3, INT32_MAX, 1, false},
        {3, MinCycleTableDraws - 1, 1'000'000'000, false},
        {3, MinCycleTableDraws, 268'436, true},
        {3, MinCycleTableDraws, 268'435, false},
        {3, 1 << 20, 1 << 11, true},
        {3, (1 << 20) + 1, (1 << 11) - 1, false},
        {3, 1'000'000, 0, false},
        {3, 1'000'000, -5, false},
        {3, INT32_MAX, INT64_MAX, true},
        {99, 1 << 20, 993, true},
        {99, 1 << 20, 992, false},
        {99, INT32_MAX, 1, true},
    };
    for (const RunCase& c : runs) {
        EXPECT_EQ(WantsCycleTableForRun({c.pool, c.draws, 0, 0, 0}, c.trials), c.wants)
            << c.pool << ": " << c.draws << " x " << c.trials;
    }
}

// Tables live in one cache for the whole process: each test starts and ends
// with it empty.
class CycleTableUse : public testing::Test {
protected:
    void SetUp() override { ForgetCycleTables(); }
    void TearDown() override { ForgetCycleTables(); }
};

TEST_F(CycleTableUse, AReadyTableMakesALongTrialCheap) {
    EXPECT_EQ(TrialCostInDraws({CheapPool, 1'000'000, 0, 0, 0}), 1'000'000);
    ASSERT_TRUE(EnsureCycleTable(CheapPool));
    EXPECT_EQ(TrialCostInDraws({CheapPool, 1'000'000, 0, 0, 0}), MinCycleTableDraws);
    EXPECT_EQ(TrialCostInDraws({CheapPool, 250, 0, 0, 0}), 250);
}

// A trial long enough to hold up the window has the pool's table built off
// the ticking thread; the ticks read the same before and after it is ready.
TEST_F(CycleTableUse, ATickOfLongTrialsAsksForATableInTheBackground) {
    const TTrialSettings settings{CheapPool, BackgroundTableDraws, 0, 0, 0};
    TRunTotals expectedTotals;
    TDrawGenerator expectedGenerator;
    StartRun(expectedTotals, expectedGenerator, 1700000000u);

    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(1700000000u);
    for (int i = 0; i < 3; ++i) {
        const std::optional<TTickResult> expected = Tick(expectedTotals, expectedGenerator, settings);
        const std::optional<TTickOutput> output = loop.Tick(settings);
        ASSERT_TRUE(expected && output);
        EXPECT_EQ(output->Tally.A, expected->Tally.A) << i;
        EXPECT_EQ(output->Tally.B, expected->Tally.B) << i;
        EXPECT_EQ(output->Tally.C, expected->Tally.C) << i;
        EXPECT_EQ(generator.State(), expectedGenerator.State()) << i;
        if (i == 0) {
            // Not a timing: only a bound on waiting for a build that takes milliseconds.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ReadyCycleTable(CheapPool) && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(ReadyCycleTable(CheapPool));
        }
    }
}

// A batch that draws more than a build makes sure of the table first; one
// that draws less leaves the cache alone.
TEST_F(CycleTableUse, ABatchMakesSureOfATableWhenItPays) {
    // The cheap pool's build costs 2^20 draws' time: one trial of 2^19 draws
    // does not pay for it.
    const TTrialSettings settings{CheapPool, 1 << 19, 0, 0, 0};
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(5u);
    TBatchOptions options;
    options.Trials = 1;
    EXPECT_EQ(loop.RunBatch(settings, options), 1);
    EXPECT_FALSE(ReadyCycleTable(CheapPool));

    options.Trials = 1 << 11;
    EXPECT_EQ(loop.RunBatch(settings, options), 1 << 11);
    EXPECT_TRUE(ReadyCycleTable(CheapPool));
    // The same run, one tick at a time (now from the table, too).
    TRunTotals tickedTotals;
    TDrawGenerator tickedGenerator;
    StartRun(tickedTotals, tickedGenerator, 5u);
    for (int i = 0; i < 1 + (1 << 11); ++i) {
        ASSERT_TRUE(Tick(tickedTotals, tickedGenerator, settings));
    }
    EXPECT_EQ(totals.TrialCount, tickedTotals.TrialCount);
    EXPECT_EQ(totals.HitCount, tickedTotals.HitCount);
    EXPECT_EQ(generator.State(), tickedGenerator.State());
}

// Ctrl+C while a batch's table is built ends the build, and the batch makes
// no trial: nothing is built to the end, nothing counted.
TEST_F(CycleTableUse, AStopEndsTheBatchsTableBuild) {
    const TTrialSettings settings{3, 1 << 20, 0, 0, 0}; // a table by a pass over the cycle
    ASSERT_TRUE(WantsCycleTableForRun(settings, 1 << 12));
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(5u);
    const std::uint32_t start = generator.State();
    const std::atomic<bool> stop{true};
    TBatchOptions options;
    options.Trials = 1 << 12;
    options.Stop = &stop;
    EXPECT_EQ(loop.RunBatch(settings, options), 0);
    EXPECT_FALSE(ReadyCycleTable(settings.PoolSize));
    EXPECT_EQ(totals.TrialCount, 0);
    EXPECT_EQ(generator.State(), start);
}

} // namespace
} // namespace corvanel
