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

const std::vector<TEnginePath> AllPaths{TEnginePath::Avx512, TEnginePath::Avx2, TEnginePath::Baseline,
                                        TEnginePath::Reference};
const std::vector<TEnginePath> NoAvx2{TEnginePath::Avx512, TEnginePath::Baseline, TEnginePath::Reference};
const std::vector<TEnginePath> PlainPaths{TEnginePath::Baseline, TEnginePath::Reference};
const std::vector<TEnginePath> NoPaths{};

struct TChoiceCase {
    const char* Name;
    std::int32_t Draws;
    const std::vector<TEnginePath>& Supported;
    std::optional<TEnginePath> Forced;
    TEnginePath Expected;
};

const TChoiceCase ChoiceRows[] = {
    {"LongestTrial", INT32_MAX, AllPaths, std::nullopt, TEnginePath::Avx512},
    {"FirstAvx512Count", MinAvx512Draws, AllPaths, std::nullopt, TEnginePath::Avx512},
    {"LastAvx2Count", MinAvx512Draws - 1, AllPaths, std::nullopt, TEnginePath::Avx2},
    {"DefaultDraws", 250, AllPaths, std::nullopt, TEnginePath::Avx2},
    {"FirstLaneCount", MinLaneDraws, AllPaths, std::nullopt, TEnginePath::Avx2},
    {"LastPlainLoopCount", MinLaneDraws - 1, AllPaths, std::nullopt, TEnginePath::Reference},
    {"NoDraws", 0, AllPaths, std::nullopt, TEnginePath::Reference},
    {"MostNegativeDraws", INT32_MIN, AllPaths, std::nullopt, TEnginePath::Reference},
    {"NoAvx2", 250, NoAvx2, std::nullopt, TEnginePath::Avx512},
    {"NoVectorExtensions", 250, PlainPaths, std::nullopt, TEnginePath::Baseline},
    {"NothingSupported", 250, NoPaths, std::nullopt, TEnginePath::Reference},
    // A forced path wins over the draw count, but not over a short trial
    // or a CPU that lacks it.
    {"ForcedAvx512UnderItsCount", 250, AllPaths, TEnginePath::Avx512, TEnginePath::Avx512},
    {"ForcedBaseline", INT32_MAX, AllPaths, TEnginePath::Baseline, TEnginePath::Baseline},
    {"ForcedReference", INT32_MAX, AllPaths, TEnginePath::Reference, TEnginePath::Reference},
    {"ForcedAvx2TheCpuLacks", INT32_MAX, PlainPaths, TEnginePath::Avx2, TEnginePath::Baseline},
    {"ForcedAvx512OnAShortTrial", MinLaneDraws - 1, AllPaths, TEnginePath::Avx512, TEnginePath::Reference},
};

class EnginePathChoice : public testing::TestWithParam<TChoiceCase> {};

TEST_P(EnginePathChoice, ByDrawCountAndForcedPath) {
    const TChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseEnginePath(c.Draws, c.Supported, c.Forced), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, EnginePathChoice, testing::ValuesIn(ChoiceRows),
                         [](const testing::TestParamInfo<TChoiceCase>& row) { return std::string(row.param.Name); });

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
