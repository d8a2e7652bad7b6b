// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/trial_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanel {
namespace {

// Checks that running many trials at once gives the same tallies, and leaves the generator in the
// same state, as the reference loop run one trial after another. Two helpers seed a fresh
// generator alike and return an outcome, one from the reference loop and one from a callable that
// fills a span of tallies; ExpectSame then compares the two. A parameterized suite does this for
// each compiled engine path over a grid of pools, draw counts, trial counts and seeds, and plain
// tests cover the dispatching entry point and the draw count arithmetic.
struct TBatchOutcome {
    std::vector<TTrialTally> Tallies;
    std::uint32_t State = 0;
};

TBatchOutcome OneAfterAnother(std::uint32_t seed, const TTrialSettings& settings, std::size_t count) {
    TDrawGenerator generator;
    generator.Seed(seed);
    TBatchOutcome outcome;
    for (std::size_t i = 0; i < count; ++i) {
        outcome.Tallies.push_back(RunTrialReference(generator, settings));
    }
    outcome.State = generator.State();
    return outcome;
}

template <typename TRun>
TBatchOutcome Batch(std::uint32_t seed, std::size_t count, TRun run) {
    TDrawGenerator generator;
    generator.Seed(seed);
    TBatchOutcome outcome;
    // Sized before the span is taken: `run` writes straight into this storage, so the vector must
    // not grow until it returns.
    outcome.Tallies.resize(count);
    run(generator, std::span<TTrialTally>(outcome.Tallies));
    outcome.State = generator.State();
    return outcome;
}

void ExpectSame(const TBatchOutcome& actual, const TBatchOutcome& expected) {
    // Guards the indexing of expected.Tallies below. A failed ASSERT leaves only this helper, so
    // the calling test goes on to its next combination.
    ASSERT_EQ(actual.Tallies.size(), expected.Tallies.size());
    for (std::size_t i = 0; i < actual.Tallies.size(); ++i) {
        const TTrialTally& a = actual.Tallies[i];
        const TTrialTally& e = expected.Tallies[i];
        ASSERT_TRUE(a.A == e.A && a.B == e.B && a.C == e.C) << "trial " << i << ": " << a.A << "," << a.B << "," << a.C
                                                            << " instead of " << e.A << "," << e.B << "," << e.C;
    }
    EXPECT_EQ(actual.State, expected.State);
}

// Pools of each key kind: values (no wrap), only-zero negatives, products.
const std::int32_t Pools[] = {99, 2, 0, 1, 3, 131076, -1, -131073, 131077, 200000, -131074, INT32_MIN, INT32_MAX};
// Draw counts at the ends of the side-by-side range and ragged in between.
const std::int32_t Draws[] = {1, 2, 3, 31, 250, 251, MaxSideBySideDraws, MaxSideBySideDraws + 1, 0, -7};
// Trial counts around every group size (4 to 128 lanes) and a partial last group.
const std::size_t Counts[] = {0, 1, 7, 63, 64, 65, 129};

class TrialBatchPath : public testing::TestWithParam<TEnginePath> {
protected:
    void SetUp() override {
        // Without the skip, another loop would stand in for the missing path and a pass would say
        // nothing about it.
        if (!CpuHasEnginePath(GetParam())) {
            GTEST_SKIP() << "this CPU lacks " << EnginePathName(GetParam());
        }
    }
};

TEST_P(TrialBatchPath, SideBySideTrialsMatchOneAfterAnother) {
    for (const std::int32_t pool : Pools) {
        for (const std::int32_t draws : Draws) {
            // The thresholds stay 0 because counting a tally does not read them.
            const TTrialSettings settings{pool, draws, 0, 0, 0};
            for (const std::size_t count : Counts) {
                for (const std::uint32_t seed : {0xFFFFFFFFu, 1700000000u}) {
                    SCOPED_TRACE(testing::Message()
                                 << "pool " << pool << " draws " << draws << " count " << count << " seed " << seed);
                    ExpectSame(Batch(
                                   seed, count,
                                   [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
                        RunTrialsOn(GetParam(), generator, settings, tallies);
                                   }),
                               OneAfterAnother(seed, settings, count));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Compiled, TrialBatchPath, testing::ValuesIn(CompiledEnginePaths()),
                         [](const testing::TestParamInfo<TEnginePath>& path) {
    return std::string(EnginePathName(path.param));
});

TEST(TrialBatch, DispatchedTrialsMatchOneAfterAnother) {
    // 1 and 250 take the RunTrialsOn branch of RunTrials; 4097 and 100000 exceed
    // MaxSideBySideDraws and run one at a time, here with no cycle table.
    for (const std::int32_t draws : {1, 250, MaxSideBySideDraws + 1, 100000}) {
        const TTrialSettings settings{99, draws, 2, 2, 0};
        SCOPED_TRACE(testing::Message() << "draws " << draws);
        ExpectSame(Batch(42u, 37,
                         [&](TDrawGenerator& generator,
                             std::span<TTrialTally> tallies) { RunTrials(generator, settings, tallies); }),
                   OneAfterAnother(42u, settings, 37));
    }
}

TEST(TrialBatch, DrawsOfTrialsNeverWraps) {
    // The product is about 4.6 * 10^18, which fits in 64 bits; the braces make the expected side
    // multiply in 64 bits too.
    EXPECT_EQ(DrawsOfTrials({99, INT32_MAX, 0, 0, 0}, INT32_MAX), std::uint64_t{INT32_MAX} * INT32_MAX);
    // A negative count must give 0 before it is cast, or it would turn into a huge unsigned
    // number.
    EXPECT_EQ(DrawsOfTrials({99, INT32_MIN, 0, 0, 0}, INT32_MAX), 0u);
    EXPECT_EQ(DrawsOfTrials({99, 0, 0, 0, 0}, 5), 0u);
}

} // namespace
} // namespace corvanel
