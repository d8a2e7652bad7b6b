// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/cycle_table_policy.h"

#include "core/cycle_table_cache.h"
#include "run/run_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace corvanel {
namespace {

// Pool -1: one card value, so its table builds in a moment.
constexpr std::int32_t CheapPool = -1;

TEST(CycleTablePolicy, WhenATablePays) {
    // A window's tick: from a draw count that takes milliseconds to simulate.
    struct TickCase { std::int32_t draws; bool wants; };
    const TickCase ticks[] = {{BackgroundTableDraws - 1, false}, {BackgroundTableDraws, true}, {INT32_MAX, true},
                              {-1, false}};
    for (const TickCase& c : ticks) {
        EXPECT_EQ(WantsBackgroundTable({99, c.draws, 0, 0, 0}), c.wants) << c.draws;
    }
    // A headless run: long trials, and more draws in all than a pass builds.
    struct RunCase { std::int32_t draws; std::int64_t trials; bool wants; };
    const RunCase runs[] = {
        {1'000'000, 1'000'000, true},     {INT32_MAX, 2, true},        {INT32_MAX, 1, false},
        {MinCycleTableDraws - 1, 1'000'000'000, false},                {MinCycleTableDraws, 268'436, true},
        {MinCycleTableDraws, 268'435, false}, {1 << 20, 1 << 11, true}, {(1 << 20) + 1, (1 << 11) - 1, false},
        {1'000'000, 0, false},            {1'000'000, -5, false},      {INT32_MAX, INT64_MAX, true},
    };
    for (const RunCase& c : runs) {
        EXPECT_EQ(WantsCycleTableForRun({99, c.draws, 0, 0, 0}, c.trials), c.wants) << c.draws << " x " << c.trials;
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
    const TTrialSettings settings{CheapPool, 1 << 20, 0, 0, 0};
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(5u);
    TBatchOptions options;
    options.Trials = 10;
    EXPECT_EQ(loop.RunBatch(settings, options), 10);
    EXPECT_FALSE(ReadyCycleTable(CheapPool));

    options.Trials = 1 << 11;
    EXPECT_EQ(loop.RunBatch(settings, options), 1 << 11);
    EXPECT_TRUE(ReadyCycleTable(CheapPool));
    // The same run, one tick at a time (now from the table, too).
    TRunTotals tickedTotals;
    TDrawGenerator tickedGenerator;
    StartRun(tickedTotals, tickedGenerator, 5u);
    for (int i = 0; i < 10 + (1 << 11); ++i) {
        ASSERT_TRUE(Tick(tickedTotals, tickedGenerator, settings));
    }
    EXPECT_EQ(totals.TrialCount, tickedTotals.TrialCount);
    EXPECT_EQ(totals.HitCount, tickedTotals.HitCount);
    EXPECT_EQ(generator.State(), tickedGenerator.State());
}

} // namespace
} // namespace corvanel
