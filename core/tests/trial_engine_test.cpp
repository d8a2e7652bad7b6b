// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/trial_engine.h"

#include "core/tests/case_names.h"

#include <gtest/gtest.h>

namespace corvanel {
namespace {

// Pins the arithmetic of single trials to fixed numbers: the mapping from generator value to card
// index, the count of values behind each card, whole trials from a given seed, and the hit test.
// Each table of rows feeds a parameterized suite that names its cases after the row's fields. The
// rows favour edges, such as wrapped products, negative pools and thresholds at the limits of the
// integer type.
struct TDrawIndexCase {
    std::int32_t pool, value;
    std::uint32_t index;
};
// For pool 99 the index steps from 0 to 1 between 330 and 331: 99 * 330 = 32670 is below the
// divisor 32767, while 99 * 331 = 32769 is above it. For pool -1 and value 1 the product is
// 4294967295, and dividing by 32767 gives 131076.
const TDrawIndexCase DrawIndexRows[] = {
    {99, 0, 0},         {99, 330, 0},
    {99, 331, 1},       {99, 661, 1},
    {99, 662, 2},       {99, 992, 2},
    {99, 993, 3},       {99, 32767, 99},
    {1, 32766, 0},      {1, 32767, 1},
    {2, 16383, 0},      {2, 16384, 1},
    {2, 32767, 2},      {131076, 32767, 131076}, // largest product that does not wrap
    {131077, 32767, 0},                          // wraps to 32763
    {-1, 0, 0},         {-1, 1, 131076},
    {INT32_MIN, 2, 0}, // 2^31 * 2 wraps to 0
};

class DrawIndexCases : public testing::TestWithParam<TDrawIndexCase> {};

TEST_P(DrawIndexCases, BoundariesOfTheDefaultPool) {
    const TDrawIndexCase& c = GetParam();
    EXPECT_EQ(DrawIndex(c.pool, c.value), c.index) << "pool " << c.pool << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Rows, DrawIndexCases, testing::ValuesIn(DrawIndexRows),
                         [](const testing::TestParamInfo<TDrawIndexCase>& row) {
    // Names in a suite must be unique and hold only letters, digits and underscores, so a new row
    // needs a pool and value pair not used yet.
    return "Pool" + NumberName(row.param.pool) + "Value" + NumberName(row.param.value);
});

// How many of the 32768 generator values give A, B and C for a pool size.
struct TCardValueCountsCase {
    std::int32_t pool;
    TCardValueCounts counts;
};
// Pool 2 shows how the counts arise: values 0 to 16383 give A (16384 of them), 16384 to 32766 give
// B (16383), and 32767 alone gives C. With INT32_MIN each even value wraps to a product of 0,
// hence 16384 for A.
const TCardValueCountsCase CardValueCountsRows[] = {
    {99, {331, 331, 331}},  {0, {32768, 0, 0}},         {1, {32767, 1, 0}},
    {2, {16384, 16383, 1}}, {3, {10923, 10922, 10922}}, {131076, {1, 0, 0}},
    {131077, {2, 0, 0}},    {200000, {2, 0, 0}},        {-1, {1, 0, 0}},
    {-131073, {1, 0, 0}},   {-131074, {1, 0, 1}},       {INT32_MIN, {16384, 0, 0}},
    {INT32_MAX, {1, 0, 0}},
};

class CardValueCountsCases : public testing::TestWithParam<TCardValueCountsCase> {};

TEST_P(CardValueCountsCases, MatchTheDrawMapping) {
    const TCardValueCountsCase& c = GetParam();
    const TCardValueCounts counts = CardValueCounts(c.pool);
    EXPECT_EQ(counts.A, c.counts.A) << "pool " << c.pool;
    EXPECT_EQ(counts.B, c.counts.B) << "pool " << c.pool;
    EXPECT_EQ(counts.C, c.counts.C) << "pool " << c.pool;
    EXPECT_EQ(CardValueTotal(counts), c.counts.A + c.counts.B + c.counts.C) << "pool " << c.pool;
}

INSTANTIATE_TEST_SUITE_P(Rows, CardValueCountsCases, testing::ValuesIn(CardValueCountsRows),
                         [](const testing::TestParamInfo<TCardValueCountsCase>& row) {
    return "Pool" + NumberName(row.param.pool);
});

struct TRunTrialCase {
    std::uint32_t seed;
    std::int32_t pool, draws;
    TTrialTally tally;
    std::uint32_t state;
};
// The tallies need not add up to the draws, since an index above 2 counts for no card. With pool 3
// the three sum to 99999 of 100000 draws: one draw hit the value 32767, which gives index 3.
const TRunTrialCase RunTrialRows[] = {
    {0, 99, 250, {5, 2, 1}, 0x12b767d7u},
    {1234567890u, 99, 250, {1, 1, 2}, 0x8adad1c1u},
    {4294967295u, 2, 1000, {487, 513, 0}, 0x7f24c424u},
    {1700000000u, 3, 100000, {33305, 33367, 33327}, 0x6e875ee1u},
    {42, INT32_MIN, 999, {510, 0, 0}, 0xc11cd6c2u},
};

class RunTrialCases : public testing::TestWithParam<TRunTrialCase> {};

TEST_P(RunTrialCases, KnownTalliesAndFinalStates) {
    const TRunTrialCase& c = GetParam();
    TDrawGenerator generator;
    generator.Seed(c.seed);
    const TTrialTally tally = RunTrial(generator, {c.pool, c.draws, 0, 0, 0});
    EXPECT_EQ(tally.A, c.tally.A) << "seed " << c.seed;
    EXPECT_EQ(tally.B, c.tally.B) << "seed " << c.seed;
    EXPECT_EQ(tally.C, c.tally.C) << "seed " << c.seed;
    // The state shows a draw too many or too few even where the tally happens to agree.
    EXPECT_EQ(generator.State(), c.state) << "seed " << c.seed;
}

INSTANTIATE_TEST_SUITE_P(Rows, RunTrialCases, testing::ValuesIn(RunTrialRows),
                         [](const testing::TestParamInfo<TRunTrialCase>& row) {
    return "Seed" + NumberName(row.param.seed) + "Pool" + NumberName(row.param.pool);
});

TEST(RunTrial, NoDrawsForZeroOrNegativeCounts) {
    for (const std::int32_t draws : {0, -1, INT32_MIN}) {
        TDrawGenerator generator;
        generator.Seed(5);
        // Taken after seeding, so the comparison below shows that not even one value was consumed.
        const std::uint32_t before = generator.State();
        const TTrialTally tally = RunTrial(generator, {99, draws, 0, 0, 0});
        EXPECT_EQ(tally.A + tally.B + tally.C, 0);
        EXPECT_EQ(generator.State(), before);
    }
}

struct TIsHitCase {
    std::int32_t needA, needB, needC;
    TTrialTally tally;
    bool hit;
};
// The second row misses on A alone (1 < 2), so a surplus of B and C cannot make up for it. The
// negative thresholds are met by a tally of zeros only because the comparison is signed.
const TIsHitCase IsHitRows[] = {
    {2, 2, 0, {2, 2, 0}, true}, {2, 2, 0, {1, 5, 5}, false},          {2, 2, 1, {9, 9, 0}, false},
    {0, 0, 0, {0, 0, 0}, true}, {-5, INT32_MIN, -1, {0, 0, 0}, true}, {INT32_MAX, 0, 0, {INT32_MAX, 0, 0}, true},
};

class IsHitCases : public testing::TestWithParam<TIsHitCase> {};

TEST_P(IsHitCases, ThresholdsAreSignedAndAllMustHold) {
    const TIsHitCase& c = GetParam();
    EXPECT_EQ(IsHit({99, 250, c.needA, c.needB, c.needC}, c.tally), c.hit)
        << c.needA << "," << c.needB << "," << c.needC;
}

INSTANTIATE_TEST_SUITE_P(Rows, IsHitCases, testing::ValuesIn(IsHitRows),
                         [](const testing::TestParamInfo<TIsHitCase>& row) {
    // The tally is part of the name because the first two rows share the same needs.
    return "Needs" + NumberName(row.param.needA) + "_" + NumberName(row.param.needB) + "_" +
        NumberName(row.param.needC) + "Drawn" + NumberName(row.param.tally.A) + "_" + NumberName(row.param.tally.B) +
        "_" + NumberName(row.param.tally.C);
});

} // namespace
} // namespace corvanel
