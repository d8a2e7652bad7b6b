// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/exact_probability.h"

#include "core/draw_generator.h"
#include "core/trial_engine.h"

#include <boost/math/special_functions/beta.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

namespace corvanel {

// Checks HitProbability and IdealHitProbability against answers reached by other routes: a
// draw-by-draw walk for small inputs, Boost's incomplete beta where the question reduces to
// binomials, simulated trials, and plain monotonicity. The mapped variant weighs cards by their
// share of 32768 values, the ideal one by 1 / PoolSize. Most comparisons go through ExpectClose,
// which prints the settings with this operator; it sits in the namespace of TTrialSettings so that
// argument-dependent lookup finds it from GoogleTest.
std::ostream& operator<<(std::ostream& out, const TTrialSettings& s) {
    return out << "{" << s.PoolSize << ", " << s.DrawsPerTrial << ", " << s.NeedA << ", " << s.NeedB << ", " << s.NeedC
               << "}";
}

namespace {

constexpr double Relative = 1e-9;
constexpr double Absolute = 1e-300;

// The tolerance follows the expected value, so an answer near 1e-200 must still be right to about
// nine digits. Absolute matters only near zero: an expected 0 accepts nothing above 1e-300.
void ExpectClose(double actual, double expected, const TTrialSettings& settings) {
    EXPECT_NEAR(actual, expected, Relative * expected + Absolute) << settings;
}

// Walks every tally one draw at a time, each count capped at its need:
// exact up to rounding, and nothing like the conditioning the library does.
double CappedTallyWalk(const TTrialSettings& s, std::array<long double, 3> p) {
    // A need of zero or less gets a cap of 0, so its count has one state. Needs of 2, 2 and 0 make
    // 3 * 3 * 1 = 9 cells, and at(2, 2, 0) = (2 * 3 + 2) * 1 + 0 = 8 is the last, where every need
    // is met.
    const std::array<int, 3> caps{std::max(s.NeedA, 0), std::max(s.NeedB, 0), std::max(s.NeedC, 0)};
    const std::size_t sizeB = static_cast<std::size_t>(caps[1] + 1);
    const std::size_t sizeC = static_cast<std::size_t>(caps[2] + 1);
    auto at = [&](int a, int b, int c) {
        return (static_cast<std::size_t>(a) * sizeB + static_cast<std::size_t>(b)) * sizeC +
            static_cast<std::size_t>(c);
    };
    const long double other = 1 - p[0] - p[1] - p[2];
    std::vector<long double> now(at(caps[0], caps[1], caps[2]) + 1, 0), next(now.size());
    now[0] = 1;
    // With zero or negative draws the loop does not run and all mass stays in cell 0, which is
    // also the last cell if there are no needs: the result is then 1, otherwise 0.
    for (std::int32_t draw = 0; draw < s.DrawsPerTrial; ++draw) {
        // Cleared for each draw, because the steps below add to it and swap leaves the older state
        // there.
        std::fill(next.begin(), next.end(), 0);
        for (int a = 0; a <= caps[0]; ++a) {
            for (int b = 0; b <= caps[1]; ++b) {
                for (int c = 0; c <= caps[2]; ++c) {
                    const long double here = now[at(a, b, c)];
                    next[at(a, b, c)] += other * here;
                    // At its cap a count stays where it is, so mass that has met a need never
                    // leaves it. The four moves have probabilities summing to 1, which keeps the
                    // total mass at 1.
                    next[at(std::min(a + 1, caps[0]), b, c)] += p[0] * here;
                    next[at(a, std::min(b + 1, caps[1]), c)] += p[1] * here;
                    next[at(a, b, std::min(c + 1, caps[2]))] += p[2] * here;
                }
            }
        }
        now.swap(next);
    }
    return static_cast<double>(now.back());
}

double WalkUnderMapping(const TTrialSettings& s) {
    const TCardValueCounts counts = CardValueCounts(s.PoolSize);
    // Dividing by 32768, a power of two, is exact, so the walk starts from unrounded
    // probabilities.
    return CappedTallyWalk(s, {counts.A / 32768.0L, counts.B / 32768.0L, counts.C / 32768.0L});
}

// Small draw counts, every kind of input, against the draw-by-draw walk.
TEST(HitProbability, MatchesTheDrawByDrawWalk) {
    // The walk costs draws times cells, so both stay small here. Some rows sit on an edge: {3, 30,
    // 10, 10, 10} needs every draw, and {3, 30, 11, 10, 10} needs 31 of 30 and must give 0.
    const TTrialSettings cases[] = {
        {99, 250, 2, 2, 0},       {99, 250, 2, 2, 2},       {99, 250, 5, 0, 1},
        {99, 250, 10, 10, 10},    {99, 1000, 10, 10, 10},   {99, 1000, 1, 1, 1},
        {99, 100, 100, 0, 0},     {99, 300, 150, 0, 0},     {99, 400, 0, 25, 0},
        {2, 100, 40, 40, 0},      {2, 100, 50, 50, 0},      {2, 200, 90, 100, 1},
        {2, 200, 80, 118, 0},     {2, 60, 1, 1, 1},         {1, 500, 490, 1, 0},
        {1, 10, 0, 1, 0},         {3, 30, 10, 10, 10},      {3, 30, 11, 10, 10},
        {3, 120, 50, 3, 50},      {10, 200, 20, 25, 15},    {0, 7, 7, 0, 0},
        {0, 7, 8, 0, 0},          {0, 7, 1, 1, 0},          {-1, 300, 1, 0, 0},
        {-131074, 500, 1, 0, 1},  {200000, 400, 2, 0, 0},   {INT32_MIN, 64, 40, 0, 0},
        {INT32_MAX, 90, 1, 0, 0}, {99, 0, 0, 0, 0},         {99, -5, 0, -3, 0},
        {99, 0, 1, 0, 0},         {99, INT32_MIN, 1, 0, 0}, {99, 250, -5, INT32_MIN, 0},
        {99, 5, 6, 0, 0},
    };
    for (const TTrialSettings& s : cases) {
        ExpectClose(HitProbability(s), WalkUnderMapping(s), s);
    }
}

TEST(HitProbability, TinyValuesAreNotRoundedAway) {
    const TTrialSettings allA{99, 100, 100, 0, 0};
    const double expected = std::pow(331.0 / 32768.0, 100);
    // The expected value is about 3e-200. Were it near 1e-300, the absolute tolerance would let a
    // result of 0 pass.
    ASSERT_GT(expected, 1e-250);
    ExpectClose(HitProbability(allA), expected, allA);
}

// Far in one card's tail with the other needs all but certain, the answer is
// that card's own tail: values near the bottom of the double range, at large
// draw counts and odd pool sizes, where a term that underflows and comes back
// must be picked up again.
TEST(HitProbability, FarTailOfOneCard) {
    struct Case {
        TTrialSettings settings;
        bool ideal;
    };
    // In the first row A and C have a mean of 65536 and a deviation of 256, so 74640 A is over 35
    // deviations up while 63871 C is 6.5 below the mean and all but certain. In the last, B's mean
    // is 65536 * 331 = 21692416.
    const Case cases[] = {
        {{1975639806, INT32_MAX, 74640, 0, 63871}, false}, // A and C one value each
        {{1108510027, 69303726, 3881, 1, 0}, false},
        {{1000, 42930982, 50089, 3, 2}, false},
        {{1000, 42930982, 50089, 3, 2}, true},
        {{99, INT32_MAX, 2, 21692416 + 136000, 2}, false},
    };
    for (const Case& c : cases) {
        const TTrialSettings& s = c.settings;
        const TCardValueCounts counts = CardValueCounts(s.PoolSize);
        const double weights[] = {double(counts.A), double(counts.B), double(counts.C)};
        const std::int32_t needs[] = {s.NeedA, s.NeedB, s.NeedC};
        const double total = c.ideal ? double(s.PoolSize) : 32768.0;
        double expected = 1;
        for (int card = 0; card < 3; ++card) {
            const double p = c.ideal ? 1 / total : weights[card] / total;
            const double n = s.DrawsPerTrial, need = needs[card];
            // ibeta(k, n - k + 1, p) is P(X >= k) for a binomial X. The counts are not
            // independent, so the product of the tails is right only because the factors of the
            // other cards are nearly 1.
            expected *= need <= 0 ? 1.0 : boost::math::ibeta(need, n - need + 1, p);
        }
        ASSERT_GT(expected, 1e-290) << s;
        ExpectClose(c.ideal ? *IdealHitProbability(s) : HitProbability(s), expected, s);
    }
}

// P(a <= X <= n - b) for X ~ Bin(n, p), from whichever side cancels less.
double BinomialBetween(double n, double p, double low, double high) {
    if (low > high) {
        return 0;
    }
    // ibeta needs positive parameters, so counts outside 0 to n are answered before it is called.
    auto atLeast = [&](double k) { return k <= 0 ? 1.0 : k > n ? 0.0 : boost::math::ibeta(k, n - k + 1, p); };
    auto atMost = [&](double k) { return k < 0 ? 0.0 : k >= n ? 1.0 : boost::math::ibetac(k + 1, n - k, p); };
    const double fromAbove = atLeast(low) - atLeast(high + 1);
    const double fromBelow = atMost(high) - atMost(low - 1);
    // Subtracting two values near 1 loses the small difference between them. For a range far above
    // the mean atLeast(low) is tiny and atMost(high) is about 1, so the upper tails are
    // subtracted.
    return atLeast(low) < atMost(high) ? fromAbove : fromBelow;
}

// With a pool of 1 every draw is A or B, so the pair reduces to one binomial:
// a check of the two-card sum at the largest draw counts.
TEST(HitProbability, PoolOfOneAtHugeDrawCounts) {
    struct Case {
        std::int32_t draws, needA, needB;
    };
    const std::int32_t n = INT32_MAX; // B: mean 65536, sd 256
    const Case cases[] = {
        {n, n - 66036, 65036}, {n, n - 64000, 60000}, {n, n - 70000, 68000}, {n, n - 65536, 65536}, {n, 1, 1},
        {n, n - 1, 1},         {1000000, 999960, 20}, {1000000, 999000, 1},
    };
    for (const Case& c : cases) {
        const TTrialSettings s{1, c.draws, c.needA, c.needB, 0};
        const double draws = c.draws;
        // Needing at least needA of A leaves at most draws - needA for B. The first row thus asks
        // for 65036 to 66036 B, the mean plus or minus 500, or about two deviations each way.
        ExpectClose(HitProbability(s), BinomialBetween(draws, 1 / 32768.0, c.needB, draws - c.needA), s);
    }
}

// With a pool of 2 every draw is A, B or C (one value in 32768): summing over
// C's count leaves one binomial, a check of the three-card sum.
TEST(HitProbability, PoolOfTwoSumsOverC) {
    struct Case {
        std::int32_t draws, needA, needB, needC;
    };
    const Case cases[] = {
        {1000000, 499000, 499000, 25},
        {1000000, 501500, 497000, 40},
        {1000000, 497500, 497500, 60},
        {1000000, 10, 10, 1},
        {INT32_MAX, 1073700000, 1073700000, 65536},
    };
    for (const Case& c : cases) {
        const TTrialSettings s{2, c.draws, c.needA, c.needB, c.needC};
        const double n = c.draws, pC = 1 / 32768.0, mean = n * pC;
        // Terms beyond 40 deviations and 50 counts above the mean are too small to matter. For
        // 1000000 draws the mean is about 30.5 and the sum stops at 302.
        const double last = std::min(n, std::ceil(mean + 40 * std::sqrt(mean) + 50));
        double expected = 0;
        for (double z = c.needC; z <= last; ++z) {
            // The beta density here is n + 1 times the binomial pmf at z, hence the division.
            const double pmfC = boost::math::ibeta_derivative(z + 1, n - z + 1, pC) / (n + 1);
            // Given z C, each of the other n - z draws is A with probability 16384 / 32767, and
            // needB of them must be left for B.
            expected += pmfC * BinomialBetween(n - z, 16384 / 32767.0, c.needA, n - z - c.needB);
        }
        ExpectClose(HitProbability(s), expected, s);
    }
}

// Large questions: fewer or more draws, and each need one higher or lower.
TEST(HitProbability, MonotoneInNeedsAndDraws) {
    const TTrialSettings bases[] = {
        {99, 250, 2, 2, 0},
        {99, INT32_MAX, 21692416, 21692416, 21692416},
        {99, INT32_MAX, 21692416 + 60000, 21692416 - 20000, 2},
        {3, 100000000, 33330000, 33330000, 33330000},
        {2, INT32_MAX, 1073700000, 1073700000, 65536},
    };
    const std::int32_t steps[] = {1, 7, 3000};
    for (const TTrialSettings& base : bases) {
        const double here = HitProbability(base);
        EXPECT_GT(here, 0) << base;
        for (const std::int32_t step : steps) {
            for (std::int32_t TTrialSettings::*need :
                 {&TTrialSettings::NeedA, &TTrialSettings::NeedB, &TTrialSettings::NeedC}) {
                TTrialSettings higher = base;
                // The comparison below has no tolerance, so even a rounding error that raises the
                // result for a higher need fails the test.
                higher.*need += step;
                EXPECT_LE(HitProbability(higher), here) << higher;
            }
            TTrialSettings fewer = base;
            // A step of 3000 takes the base of 250 draws below zero, which must count as no draws.
            fewer.DrawsPerTrial -= step;
            EXPECT_LE(HitProbability(fewer), here) << fewer;
        }
    }
}

TEST(HitProbability, AgreesWithTheEngine) {
    struct Case {
        TTrialSettings settings;
        std::int32_t trials;
        std::uint32_t seed;
    };
    const Case cases[] = {
        {{99, 250, 2, 2, 0}, 20000, 12345},
        {{10, 3000, 290, 290, 290}, 2000, 777},
        {{2, 20000, 9950, 9950, 1}, 500, 4242},
    };
    for (const Case& c : cases) {
        TDrawGenerator generator;
        // A fixed seed makes the hit count repeatable, and one generator runs on through all
        // trials of a case.
        generator.Seed(c.seed);
        std::int32_t hits = 0;
        for (std::int32_t trial = 0; trial < c.trials; ++trial) {
            hits += IsHit(c.settings, RunTrial(generator, c.settings)) ? 1 : 0;
        }
        const double p = HitProbability(c.settings);
        const double sd = std::sqrt(p * (1 - p) / c.trials);
        // With p near one half and 20000 trials, sd is about 0.0035 and the window about 0.018.
        // The extra 1 / trials keeps it open when p is so close to 0 or 1 that sd vanishes.
        EXPECT_NEAR(static_cast<double>(hits) / c.trials, p, 5 * sd + 1.0 / c.trials) << c.settings;
    }
}

TEST(IdealHitProbability, EqualCardsOfThePool) {
    struct Case {
        TTrialSettings settings;
        std::optional<double> expected;
    };
    // A pool below 1 has no answer, even with no needs. The fractions count sequences: 5 A and 5 B
    // in 10 draws is C(10, 5) = 252 of 1024, one of each in 3 draws is 3! = 6 of 27, and A with B
    // in 2 draws from a pool of 4 is 2 of 16.
    const Case cases[] = {
        {{0, 10, 1, 0, 0}, std::nullopt}, {{-5, 10, 1, 0, 0}, std::nullopt}, {{INT32_MIN, 10, 0, 0, 0}, std::nullopt},
        {{1, 10, 10, 0, 0}, 1.0},         {{1, 10, 5, 1, 0}, 0.0}, // a pool of 1 has no B
        {{2, 10, 5, 5, 0}, 252.0 / 1024}, {{2, 10, 1, 1, 1}, 0.0}, // a pool of 2 has no C
        {{3, 3, 1, 1, 1}, 6.0 / 27},      {{4, 2, 1, 1, 0}, 2.0 / 16},       {{5, 0, 0, 0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> ideal = IdealHitProbability(c.settings);
        ASSERT_EQ(ideal.has_value(), c.expected.has_value()) << c.settings;
        if (ideal) {
            ExpectClose(*ideal, *c.expected, c.settings);
        }
    }
    const TTrialSettings fallback{99, 250, 2, 2, 0};
    // Uses 1 / 99 for each card instead of the mapped 331 / 32768; the two differ in the fifth
    // significant digit, far more than ExpectClose allows.
    ExpectClose(*IdealHitProbability(fallback), CappedTallyWalk(fallback, {1 / 99.0L, 1 / 99.0L, 1 / 99.0L}), fallback);
}

} // namespace
} // namespace corvanel
