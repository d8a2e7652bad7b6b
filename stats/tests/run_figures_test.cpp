// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/run_figures.h"

#include "stats/interval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvanel {
namespace {

constexpr TTrialSettings Initial{99, 250, 2, 2, 0};

TEST(RunFigures, MemoryStaysBoundedOverTheLongestRun) {
    TRunFigures figures;
    std::size_t most = 0;
    std::int32_t hits = 0;
    // Every trial of the first 300,000, then ever larger steps to the last count.
    for (std::int64_t trials = 1; trials <= MaxTrialCount; trials = trials < 300'000
             ? trials + 1
             : std::min<std::int64_t>(trials + trials / 5000 + 1,
                                      trials == MaxTrialCount ? trials + 1 : MaxTrialCount)) {
        hits += trials % 3 == 0 ? 1 : 0;
        const auto count = static_cast<std::int32_t>(trials);
        figures.Record({count, hits}, {count % 9000, 0, 0}, Initial);
        most = std::max(most, figures.PointCount());
    }
    EXPECT_LE(most, TRunFigures::MaxPoints);
    const std::vector<TConvergencePoint> points = figures.Points();
    ASSERT_EQ(points.size(), figures.PointCount());
    EXPECT_EQ(points.front().Trials, 1);
    EXPECT_EQ(points.back().Trials, std::int64_t{MaxTrialCount});
    // Thinned evenly on the log scale: no stretch of the axis is left empty.
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i].Trials, points[i - 1].Trials) << i;
        EXPECT_LE(points[i].Trials, points[i - 1].Trials * 11 / 10 + 2) << i;
    }
    // The per-trial counts keep at most a fixed number of distinct values.
    const TCountHistogram& counts = figures.CountsOfA();
    EXPECT_EQ(counts.Counts().size(), TCountHistogram::MaxDistinctCounts);
    std::int64_t kept = 0;
    for (const auto& [count, trials] : counts.Counts()) {
        kept += trials;
    }
    EXPECT_EQ(kept + counts.Overflow(), counts.Total());
}

// 2^20 draws a trial: 2048 distinct trials, then the run repeats them from
// the first. Here the first 952 hit and the rest miss, so 3000 trials have
// 1904 hits: the interval is over the 952 hits of the 2048 distinct trials,
// not the run's ratio (0.635) carried over to them.
TEST(RunFigures, IntervalPastTheRepeatPointCountsTheDistinctTrials) {
    const TTrialSettings longTrials{99, 1 << 20, 2, 2, 0};
    TRunFigures figures;
    figures.Start(7);
    std::int32_t hits = 0;
    for (std::int32_t trial = 1; trial <= 3000; ++trial) {
        const std::int32_t distinct = (trial - 1) % 2048;
        hits += distinct < 952 ? 1 : 0;
        figures.Record({trial, hits}, {}, longTrials);
    }
    ASSERT_EQ(figures.CountedTrials(), 2048);
    const TInterval expected = WilsonInterval(952, 2048, WilsonConfidence);
    EXPECT_EQ(figures.Interval().Low, expected.Low);
    EXPECT_EQ(figures.Interval().High, expected.High);
    // Seen only from its 2999th trial, the run takes the distinct trials'
    // hits from its cycle limit, as the command line does.
    TRunFigures late;
    late.Record({2999, hits - 1}, {}, longTrials);
    late.Record({3000, hits}, {}, longTrials);
    EXPECT_EQ(late.Interval(TCycleLimit{952, 2048}).Low, expected.Low);
    EXPECT_EQ(late.Interval(TCycleLimit{952, 2048}).High, expected.High);
    const TInterval fromCli = DistinctTrialInterval(3000, hits, 2048, 952);
    EXPECT_EQ(fromCli.Low, expected.Low);
    EXPECT_EQ(fromCli.High, expected.High);
}

} // namespace
} // namespace corvanel
