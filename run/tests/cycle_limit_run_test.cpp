// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// A run's ratio meets the cycle limit exactly at every repeat of its
// distinct trials.
#include "core/cycle_limit.h"

#include "core/cycle_table_cache.h"
#include "core/tests/full_passes.h"
#include "run/run_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace corvanel {
namespace {

// A real run repeats its distinct trials, so at every multiple of their
// count its ratio is the limit exactly. Tiny D, and a pool with a direct
// table, so the long trials are quick.
TEST(CycleLimit, ARunMeetsItsLimitAtEveryRepeat) {
    const TTrialSettings settings{-5, 1 << 27, 4096, 0, 0}; // 16 distinct trials, A at its mean
    ASSERT_TRUE(EnsureCycleTable(settings.PoolSize));
    constexpr std::uint32_t Seed = 1700000000u;
    const auto limit = CycleLimitForSeed(settings, Seed);
    ASSERT_TRUE(limit);
    ASSERT_EQ(limit->Trials, 16);
    EXPECT_GT(limit->Hits, 0);
    EXPECT_LT(limit->Hits, 16);

    TRunTotals totals;
    TDrawGenerator generator;
    StartRun(totals, generator, Seed);
    std::vector<TTrialTally> tallies;
    for (std::int64_t repeat = 1; repeat <= 3; ++repeat) {
        for (std::int64_t i = 0; i < limit->Trials; ++i) {
            tallies.push_back(Tick(totals, generator, settings)->Tally);
        }
        EXPECT_EQ(totals.HitCount, repeat * limit->Hits);
        EXPECT_EQ(totals.TrialCount, repeat * limit->Trials);
    }
    for (std::size_t i = 16; i < tallies.size(); ++i) {
        EXPECT_EQ(tallies[i].A, tallies[i - 16].A) << i;
    }
    ForgetCycleTables();
}

TEST(CycleLimit, ARunWithoutTablesMeetsItsLimit) {
    if (!FullPasses) {
        GTEST_SKIP() << "two passes over the cycle only in optimised builds";
    }
    ForgetCycleTables();
    const TTrialSettings settings{99, 4096, 41, 41, 41};
    constexpr std::uint32_t Seed = 42u;
    const auto limit = CycleLimitForSeed(settings, Seed);
    ASSERT_TRUE(limit);
    ASSERT_EQ(limit->Trials, 524288);
    TRunTotals totals;
    TDrawGenerator generator;
    StartRun(totals, generator, Seed);
    for (std::int64_t repeat = 1; repeat <= 2; ++repeat) {
        for (std::int64_t i = 0; i < limit->Trials; ++i) {
            Tick(totals, generator, settings);
        }
        EXPECT_EQ(totals.HitCount, repeat * limit->Hits);
    }
}

} // namespace
} // namespace corvanel
