// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/engine_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace corvanel {
namespace {

struct TOutcome {
    TTrialTally Tally;
    std::uint32_t State = 0;
};

TOutcome Trial(TEnginePath path, std::uint32_t seed, std::int32_t pool, std::int32_t draws) {
    TDrawGenerator generator;
    generator.Seed(seed);
    TOutcome outcome;
    outcome.Tally = path == TEnginePath::Reference ? RunTrialReference(generator, {pool, draws, 0, 0, 0})
                                                   : RunTrialOn(path, generator, {pool, draws, 0, 0, 0});
    outcome.State = generator.State();
    return outcome;
}

std::vector<std::int32_t> PoolSizes() {
    std::vector<std::int32_t> pools{99, 0, 1, 2, 3, 131076, 131077, 200000, -1, -131073, -131074, INT32_MIN, INT32_MAX};
    std::mt19937 random(20240607u);
    for (int i = 0; i < 4; ++i) {
        pools.push_back(static_cast<std::int32_t>(random()));
    }
    // Small random pools take the comparison of states, large ones the product.
    pools.push_back(static_cast<std::int32_t>(random() % 131077u));
    return pools;
}

// Around every lane, vector and block size of every path (4 to 64 streams),
// primes that leave ragged tails, and counts that draw nothing.
std::vector<std::int32_t> DrawCounts() {
    std::vector<std::int32_t> draws{0, -1, -250, INT32_MIN, 1, 2, 97, 250, 1009, 65537};
    for (const std::int32_t streams : {4, 8, 16, 32, 64, 128}) {
        draws.insert(draws.end(), {streams - 1, streams, streams + 1, 2 * streams - 1, 2 * streams + 1});
    }
    for (const std::int32_t edge : {MinLaneDraws - 1, MinLaneDraws}) {
        draws.push_back(edge);
    }
    return draws;
}

void ExpectSameAsReference(TEnginePath path, std::uint32_t seed, std::int32_t pool, std::int32_t draws) {
    const TOutcome expected = Trial(TEnginePath::Reference, seed, pool, draws);
    const TOutcome actual = Trial(path, seed, pool, draws);
    SCOPED_TRACE(testing::Message() << EnginePathName(path) << " seed " << seed << " pool " << pool << " draws "
                                    << draws);
    EXPECT_EQ(actual.Tally.A, expected.Tally.A);
    EXPECT_EQ(actual.Tally.B, expected.Tally.B);
    EXPECT_EQ(actual.Tally.C, expected.Tally.C);
    EXPECT_EQ(actual.State, expected.State);
}

// One case per path built into the program; a path this CPU lacks shows as
// skipped, so a smaller machine says what it did not test.
class EnginePath : public testing::TestWithParam<TEnginePath> {
protected:
    void SetUp() override {
        if (!CpuHasEnginePath(GetParam())) {
            GTEST_SKIP() << "this CPU lacks " << EnginePathName(GetParam());
        }
    }
};

TEST_P(EnginePath, MatchesTheReference) {
    const std::uint32_t seeds[] = {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 1700000000u};
    for (const std::int32_t pool : PoolSizes()) {
        for (const std::int32_t draws : DrawCounts()) {
            for (const std::uint32_t seed : seeds) {
                ExpectSameAsReference(GetParam(), seed, pool, draws);
            }
        }
        // One long trial per pool, a prime count, so every lane runs many blocks.
        ExpectSameAsReference(GetParam(), 123456789u, pool, 1000003);
    }
}

// Long enough for every path's narrow counters to be widened more than once;
// these pools put nearly every draw past card C, so the counters climb fastest.
TEST_P(EnginePath, VeryLongTrialsMatchTheReference) {
    for (const std::int32_t pool : {131076, -1, 2147483647}) {
        ExpectSameAsReference(GetParam(), 987654321u, pool, 17000023);
    }
}

INSTANTIATE_TEST_SUITE_P(Compiled, EnginePath, testing::ValuesIn(CompiledEnginePaths()),
                         [](const testing::TestParamInfo<TEnginePath>& path) {
    return std::string(EnginePathName(path.param));
});

TEST(EnginePaths, SupportedPathsInPriorityOrder) {
    const std::vector<TEnginePath> paths = SupportedEnginePaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), TEnginePath::Reference);
    EXPECT_NE(std::find(paths.begin(), paths.end(), TEnginePath::Baseline), paths.end());
    for (const TEnginePath path : paths) {
        EXPECT_EQ(EnginePathByName(EnginePathName(path)), path);
    }
    EXPECT_EQ(EnginePathByName("sse9"), std::nullopt);
}

TEST(EnginePaths, ChoiceByDrawCountAndForcedPath) {
    using enum TEnginePath;
    const std::vector<TEnginePath> all{Avx512, Avx2, Baseline, Reference};
    const std::vector<TEnginePath> noAvx2{Avx512, Baseline, Reference};
    const std::vector<TEnginePath> plain{Baseline, Reference};
    const std::vector<TEnginePath> none{};
    struct TCase {
        std::int32_t Draws;
        const std::vector<TEnginePath>& Supported;
        std::optional<TEnginePath> Forced;
        TEnginePath Expected;
    };
    const TCase cases[] = {
        {INT32_MAX, all, std::nullopt, Avx512},
        {MinAvx512Draws, all, std::nullopt, Avx512},
        {MinAvx512Draws - 1, all, std::nullopt, Avx2},
        {250, all, std::nullopt, Avx2},
        {MinLaneDraws, all, std::nullopt, Avx2},
        {MinLaneDraws - 1, all, std::nullopt, Reference},
        {0, all, std::nullopt, Reference},
        {INT32_MIN, all, std::nullopt, Reference},
        {250, noAvx2, std::nullopt, Avx512},
        {250, plain, std::nullopt, Baseline},
        {250, none, std::nullopt, Reference},
        // A forced path wins over the draw count, but not over a short trial
        // or a CPU that lacks it.
        {250, all, Avx512, Avx512},
        {INT32_MAX, all, Baseline, Baseline},
        {INT32_MAX, all, Reference, Reference},
        {INT32_MAX, plain, Avx2, Baseline},
        {MinLaneDraws - 1, all, Avx512, Reference},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "draws " << c.Draws << " supported " << c.Supported.size() << " forced "
                                        << (c.Forced ? EnginePathName(*c.Forced) : "none"));
        EXPECT_EQ(ChooseEnginePath(c.Draws, c.Supported, c.Forced), c.Expected);
    }
}

// Run by CTest once per path with CORVANEL_ENGINE set, and once without.
TEST(EnginePaths, ForcedPathIsTheOneChosen) {
    const std::vector<TEnginePath> supported = SupportedEnginePaths();
    std::optional<TEnginePath> expectedForced;
    bool expectWarning = false;
    // A name this build or CPU does not have is reported once and ignored;
    // an empty one is no name.
    if (const char* forced = std::getenv("CORVANEL_ENGINE"); forced != nullptr && *forced != '\0') {
        const auto named = EnginePathByName(forced);
        if (named && std::find(supported.begin(), supported.end(), *named) != supported.end()) {
            expectedForced = *named;
        } else {
            expectWarning = true;
        }
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(ForcedEnginePath(), expectedForced);
    EXPECT_EQ(ForcedEnginePath(), expectedForced);
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), expectWarning ? 1 : 0) << warnings;
    EXPECT_EQ(ChosenEnginePath(), expectedForced.value_or(supported.front()));
    EXPECT_EQ(TrialEnginePath(250), ChooseEnginePath(250, supported, expectedForced));
    EXPECT_EQ(TrialEnginePath(MinLaneDraws - 1), TEnginePath::Reference);
    // Work other than a run's trials takes the fastest path whatever is forced.
    EXPECT_EQ(BestEnginePath(1 << 20), supported.front());
}

} // namespace
} // namespace corvanel
