// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/planner.h"

#include "stats/exact_probability.h"

#include <boost/math/special_functions/gamma.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

namespace corvanel {

namespace {

std::string Describe(const TTrialSettings& s) {
    return "pool " + std::to_string(s.PoolSize) + ", needs " + std::to_string(s.NeedA) + " " +
           std::to_string(s.NeedB) + " " + std::to_string(s.NeedC);
}

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

TTrialSettings Needs(std::int32_t pool, std::int32_t a, std::int32_t b, std::int32_t c) {
    return {pool, 250, a, b, c};
}

double HitAt(TTrialSettings settings, std::int64_t draws) {
    settings.DrawsPerTrial = static_cast<std::int32_t>(draws);
    return HitProbability(settings);
}

// The 31 halvings the planner is built to avoid, straight on HitProbability.
std::optional<std::int32_t> PlainBisection(const TTrialSettings& settings, double target) {
    if (HitAt(settings, 0) >= target) {
        return 0;
    }
    std::int64_t low = 0, high = std::int64_t{Max} + 1;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (HitAt(settings, middle) >= target ? high : low) = middle;
    }
    if (high > Max) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(high);
}

TEST(FewestDrawsFor, MatchesPlainBisection) {
    struct Case { TTrialSettings settings; double target; };
    const Case cases[] = {
        {Needs(99, 2, 2, 0), 0.5},
        {Needs(99, 2, 2, 0), 0.9},
        {Needs(99, 2, 2, 0), 0.99},
        {Needs(99, 2, 2, 2), 1e-300},               // the first count that can hit at all
        {Needs(99, 2, 2, 2), 5e-324},
        {Needs(3, 5, 7, 9), 0.75},
        {Needs(0, 1000, 0, 0), 0.9},                // every draw is A: a step at 1000
        {Needs(0, 1000, 0, 0), 1},
        {Needs(-1, 3, 0, 0), 0.5},                  // a negative pool: one value gives A
        {Needs(Min, 40, 0, 0), 0.5},
        {Needs(32768, 1, 0, 0), 1},
        {Needs(1, 2147418000, 0, 0), 0.5},          // an answer just under the limit
        {Needs(1, 2147418000, 0, 0), 0.9},          // and none just past it
        {Needs(32768, 0, 0, 65000), 0.9},
        {Needs(32768, 0, 0, 65000), 0.99},
        {Needs(32768, 0, 0, 65000), 1},
        {Needs(2, 1, 1, 1), 0.9},                   // C has one value in 32768
        {Needs(99, 21000000, 21000000, 21000000), 0.9},
        {Needs(99, 21692416, 21692416, 21692416), 0.5},  // the mean lies past the limit
    };
    for (const Case& c : cases) {
        const std::optional<std::int32_t> fewest = FewestDrawsFor(c.settings, c.target);
        EXPECT_EQ(fewest, PlainBisection(c.settings, c.target))
            << Describe(c.settings) << " " << c.target;
        if (fewest) {
            EXPECT_GE(HitAt(c.settings, *fewest), c.target) << Describe(c.settings);
            if (*fewest > 0) {
                EXPECT_LT(HitAt(c.settings, *fewest - 1), c.target) << Describe(c.settings);
            }
        }
    }
}

// Within about 1e-15 of 1 HitProbability wobbles: for the default question
// it is 1 at 3824 and 4147 draws, below 1 at 4146 and again at 2^31 - 1, so a
// plain bisection says "never". The answer is a count where it turns 1,
// within the band where its true value rounds to 1 give or take that wobble.
TEST(FewestDrawsFor, TargetOneLandsWhereTheChanceRoundsToOne) {
    const TTrialSettings defaults = Needs(99, 2, 2, 0);
    const std::optional<std::int32_t> fewest = FewestDrawsFor(defaults, 1);
    ASSERT_TRUE(fewest.has_value());
    EXPECT_EQ(HitAt(defaults, *fewest), 1.0);
    const double before = HitAt(defaults, *fewest - 1);
    EXPECT_LT(before, 1.0);
    EXPECT_GT(before, 1 - 1e-14);
}

TEST(FewestDrawsFor, AnswersTheDefaultQuestion) {
    EXPECT_EQ(FewestDrawsFor(Needs(99, 2, 2, 0), 0.5), 245);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 2, 2, 0), 0.9), 465);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 2, 2, 0), 0.99), 733);
}

TEST(FewestDrawsFor, NeedsThatCannotOrNeedNotBeMet) {
    // Nothing needed: no draws at all; HitProbability(0) is 1.
    EXPECT_EQ(FewestDrawsFor(Needs(99, 0, -5, Min), 1), 0);
    // Pool 0 draws only A; pool 1 never C.
    EXPECT_EQ(FewestDrawsFor(Needs(0, 1, 1, 0), 0.5), std::nullopt);
    EXPECT_EQ(FewestDrawsFor(Needs(1, 1, 1, 1), 0.5), std::nullopt);
    // Needs adding up past the limit, without overflowing on the way.
    EXPECT_EQ(FewestDrawsFor(Needs(3, Max, Max, Max), 1e-300), std::nullopt);
    EXPECT_EQ(FewestDrawsFor(Needs(32768, Max, Max, Max), 0.5), std::nullopt);
}

TEST(FewestDrawsFor, RejectsTargetsOutsideZeroToOne) {
    for (const double target : {0.0, -0.0, -0.5, 1.0000001, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(FewestDrawsFor(Needs(99, 2, 2, 0), target), std::invalid_argument) << target;
    }
}

double Share(std::uint32_t values) { return values / 32768.0; }

// E[max] of two independent Gamma(a, rate p): a / p + Gamma(a + 1/2) / (sqrt(pi) Gamma(a) p).
double TwoEqualCards(double need, double share) {
    return (need + 1 / (std::sqrt(std::numbers::pi) * boost::math::tgamma_delta_ratio(need, 0.5))) /
           share;
}

void ExpectRelative(std::optional<double> actual, double expected, double relative,
                    const TTrialSettings& settings) {
    ASSERT_TRUE(actual.has_value()) << Describe(settings);
    EXPECT_NEAR(*actual, expected, relative * expected) << Describe(settings);
}

TEST(ExpectedDraws, MatchesClosedForms) {
    // One needed card: a / p.
    ExpectRelative(ExpectedDraws(Needs(99, 0, 7, -1)), 7 / Share(331), 1e-15, Needs(99, 0, 7, -1));
    ExpectRelative(ExpectedDraws(Needs(0, Max, 0, 0)), Max, 1e-15, Needs(0, Max, 0, 0));
    // One each of two cards: 1/pA + 1/pB - 1/(pA + pB).
    struct Pair { TTrialSettings settings; std::uint32_t a, b; };
    for (const Pair& c : {Pair{Needs(2, 1, 1, 0), 16384, 16383}, Pair{Needs(2, 0, 1, 1), 16383, 1},
                          Pair{Needs(99, 1, 0, 1), 331, 331}, Pair{Needs(-131074, 1, 0, 1), 1, 1}}) {
        const double pA = Share(c.a), pB = Share(c.b);
        ExpectRelative(ExpectedDraws(c.settings), 1 / pA + 1 / pB - 1 / (pA + pB), 1e-12, c.settings);
    }
    // Two cards alike, from small needs up to ones where the mean is 7e13 draws.
    for (const std::int32_t need : {2, 9999, 10000, 20000, 1000000000}) {
        ExpectRelative(ExpectedDraws(Needs(99, need, need, 0)), TwoEqualCards(need, Share(331)),
                       1e-12, Needs(99, need, need, 0));
    }
    ExpectRelative(ExpectedDraws(Needs(32768, 0, Max, Max)), TwoEqualCards(Max, Share(1)), 1e-12,
                   Needs(32768, 0, Max, Max));
}

TEST(ExpectedDraws, IsTheSumOfMissChances) {
    // E[draws] = sum over n >= 0 of P(not yet met after n draws).
    for (const TTrialSettings& settings : {Needs(3, 3, 2, 1), Needs(10, 2, 1, 1)}) {
        double sum = 0;
        for (std::int64_t n = 0; n < 600; ++n) {
            sum += 1 - HitAt(settings, n);
        }
        ExpectRelative(ExpectedDraws(settings), sum, 1e-12, settings);
    }
}

TEST(ExpectedDraws, NoneOrZero) {
    EXPECT_EQ(ExpectedDraws(Needs(99, 0, 0, 0)), 0.0);
    EXPECT_EQ(ExpectedDraws(Needs(99, -1, Min, 0)), 0.0);
    EXPECT_EQ(ExpectedDraws(Needs(1, 1, 1, 1)), std::nullopt);  // pool 1 has no C
    EXPECT_EQ(ExpectedDraws(Needs(0, 0, 5, 0)), std::nullopt);
}

void ExpectCurveShape(const std::vector<THitCurvePoint>& curve, std::int32_t last,
                      std::size_t maxPoints, const TTrialSettings& settings) {
    ASSERT_FALSE(curve.empty());
    EXPECT_LE(curve.size(), maxPoints);
    EXPECT_EQ(curve.front().Draws, 0);
    EXPECT_EQ(curve.back().Draws, last);
    for (std::size_t i = 1; i < curve.size(); ++i) {
        EXPECT_LT(curve[i - 1].Draws, curve[i].Draws) << i;
    }
    for (const std::size_t i : {std::size_t{0}, curve.size() / 3, curve.size() - 1}) {
        TTrialSettings at = settings;
        at.DrawsPerTrial = curve[i].Draws;
        EXPECT_EQ(curve[i].Exact, HitProbability(at)) << curve[i].Draws;
        EXPECT_EQ(curve[i].Ideal, IdealHitProbability(at)) << curve[i].Draws;
    }
}

TEST(HitCurve, RunsFromNoDrawsToTheNearlyCertainCount) {
    for (const TCurveSpacing spacing : {TCurveSpacing::Linear, TCurveSpacing::Logarithmic}) {
        const TTrialSettings defaults = Needs(99, 2, 2, 0);
        const auto curve = HitCurve(defaults, 1001, spacing);
        EXPECT_EQ(curve.size(), 987u);  // 0 to 986: few enough for every count
        ExpectCurveShape(curve, 986, 1001, defaults);

        const auto sparse = HitCurve(defaults, 50, spacing);
        EXPECT_EQ(sparse.size(), 50u);
        ExpectCurveShape(sparse, 986, 50, defaults);

        // None reaches 0.999 within the limit: the curve runs to it.
        const TTrialSettings never = Needs(32768, 0, 0, 65000);
        const auto far = HitCurve(never, 1001, spacing);
        EXPECT_EQ(far.size(), 1001u);
        ExpectCurveShape(far, Max, 1001, never);

        EXPECT_EQ(HitCurve(Needs(0, 5, 0, 0), 2, spacing).size(), 2u);
        ExpectCurveShape(HitCurve(Needs(0, 5, 0, 0), 1001, spacing), 5, 1001, Needs(0, 5, 0, 0));
        ExpectCurveShape(HitCurve(Needs(-7, 0, 0, 0), 1001, spacing), 0, 1001, Needs(-7, 0, 0, 0));
    }
    EXPECT_THROW(HitCurve(Needs(99, 2, 2, 0), 1), std::invalid_argument);
}

TEST(DrawPlan, FiguresForTheWindow) {
    const TDrawPlan defaults = ComputeDrawPlan(Needs(99, 2, 2, 0));
    EXPECT_EQ(defaults.Draws50, 245);
    EXPECT_EQ(defaults.Draws90, 465);
    EXPECT_EQ(defaults.Draws99, 733);
    ASSERT_TRUE(defaults.Expected.has_value());
    EXPECT_EQ(std::round(*defaults.Expected * 10) / 10, 272.2);
    EXPECT_EQ(defaults.Shortfall, TPlanShortfall::None);
    EXPECT_EQ(defaults.Spacing, TCurveSpacing::Linear);
    EXPECT_EQ(defaults.Curve.back().Draws, 986);

    const TDrawPlan noC = ComputeDrawPlan(Needs(1, 1, 0, 1));
    EXPECT_EQ(noC.Shortfall, TPlanShortfall::CardNeverDrawn);
    EXPECT_EQ(noC.NeverDrawn, std::vector<TCard>{TCard::C});
    EXPECT_FALSE(noC.Draws50 || noC.Expected);

    const TDrawPlan far = ComputeDrawPlan(Needs(32768, 0, 0, 65000));
    EXPECT_EQ(far.Shortfall, TPlanShortfall::PastDrawLimit);
    EXPECT_TRUE(far.Draws50 && far.Draws90 && far.Expected);
    EXPECT_FALSE(far.Draws99);

    // One card needed once rises from the first draw: a log axis shows it.
    const TDrawPlan once = ComputeDrawPlan(Needs(32768, 1, 0, 0));
    EXPECT_EQ(once.Spacing, TCurveSpacing::Logarithmic);
    EXPECT_EQ(once.Curve.size(), 1001u);
    EXPECT_EQ(once.Curve.back().Draws, FewestDrawsFor(Needs(32768, 1, 0, 0), 0.999));
}

} // namespace
} // namespace corvanel
