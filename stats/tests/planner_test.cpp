// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/planner.h"

#include "stats/exact_probability.h"

#include <boost/math/special_functions/gamma.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanel {

namespace {

std::string Describe(const TTrialSettings& s) {
    return "pool " + std::to_string(s.PoolSize) + ", needs " + std::to_string(s.NeedA) + " " + std::to_string(s.NeedB) +
        " " + std::to_string(s.NeedC);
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

double MissAt(TTrialSettings settings, std::int64_t draws) {
    settings.DrawsPerTrial = static_cast<std::int32_t>(draws);
    return MissProbability(settings);
}

// Past 1/2 a target is held against the miss, whose complement is exact.
bool Reaches(const TTrialSettings& settings, std::int64_t draws, double target) {
    return target > 0.5 ? MissAt(settings, draws) <= 1 - target : HitAt(settings, draws) >= target;
}

// The 31 halvings the planner is built to avoid, straight on the probabilities.
std::optional<std::int32_t> PlainBisection(const TTrialSettings& settings, double target) {
    if (Reaches(settings, 0, target)) {
        return 0;
    }
    std::int64_t low = 0, high = std::int64_t{Max} + 1;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (Reaches(settings, middle, target) ? high : low) = middle;
    }
    if (high > Max) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(high);
}

struct TFewestDrawsForCase {
    const char* name;
    TTrialSettings settings;
    double target;
};
const TFewestDrawsForCase FewestDrawsForRows[] = {
    {"DefaultsAtHalf", Needs(99, 2, 2, 0), 0.5},
    {"DefaultsAt90", Needs(99, 2, 2, 0), 0.9},
    {"DefaultsAt99", Needs(99, 2, 2, 0), 0.99},
    {"FirstCountThatCanHit", Needs(99, 2, 2, 2), 1e-300},
    {"SmallestTarget", Needs(99, 2, 2, 2), 5e-324},
    {"Pool3", Needs(3, 5, 7, 9), 0.75},
    {"EveryDrawIsAStepAt1000", Needs(0, 1000, 0, 0), 0.9},
    {"EveryDrawIsATargetOne", Needs(0, 1000, 0, 0), 1},
    {"NegativePoolOneValueGivesA", Needs(-1, 3, 0, 0), 0.5},
    {"MostNegativePool", Needs(Min, 40, 0, 0), 0.5},
    {"AnswerJustUnderTheLimit", Needs(1, 2147418000, 0, 0), 0.5},
    {"NoneJustPastTheLimit", Needs(1, 2147418000, 0, 0), 0.9},
    {"RareCAt90", Needs(32768, 0, 0, 65000), 0.9},
    {"RareCAt99", Needs(32768, 0, 0, 65000), 0.99},
    {"RareCAtTheLastDoubleUnder1", Needs(32768, 0, 0, 65000), 1 - 0x1p-53},
    {"COneValueIn32768", Needs(2, 1, 1, 1), 0.9},
    {"HugeNeeds", Needs(99, 21000000, 21000000, 21000000), 0.9},
    {"MeanPastTheLimit", Needs(99, 21692416, 21692416, 21692416), 0.5},
};

class FewestDrawsForCases : public testing::TestWithParam<TFewestDrawsForCase> {};

TEST_P(FewestDrawsForCases, MatchesPlainBisection) {
    const TFewestDrawsForCase& c = GetParam();
    const std::optional<std::int32_t> fewest = FewestDrawsFor(c.settings, c.target);
    EXPECT_EQ(fewest, PlainBisection(c.settings, c.target)) << Describe(c.settings) << " " << c.target;
    if (fewest) {
        EXPECT_TRUE(Reaches(c.settings, *fewest, c.target)) << Describe(c.settings);
        if (*fewest > 0) {
            EXPECT_FALSE(Reaches(c.settings, *fewest - 1, c.target)) << Describe(c.settings);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FewestDrawsForCases, testing::ValuesIn(FewestDrawsForRows),
                         [](const testing::TestParamInfo<TFewestDrawsForCase>& row) {
    return std::string(row.param.name);
});

// A target of 1 is reached only where no draw sequence misses: when
// nothing is needed, or the one needed card takes every generator value. A
// miss that merely rounds to 0 (2^31 - 1 draws for one A in pool 32768) is
// not certainty.
TEST(FewestDrawsFor, TargetOneOnlyWhereAMissCannotHappen) {
    EXPECT_EQ(FewestDrawsFor(Needs(99, 2, 2, 0), 1), std::nullopt);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 50, 50, 50), 1), std::nullopt);
    EXPECT_EQ(FewestDrawsFor(Needs(32768, 1, 0, 0), 1), std::nullopt);
    EXPECT_EQ(FewestDrawsFor(Needs(0, 1000, 0, 0), 1), 1000); // pool 0 draws only A
    EXPECT_EQ(FewestDrawsFor(Needs(0, 0, 0, 0), 1), 0);
    EXPECT_EQ(FewestDrawsFor(Needs(0, 5, 1, 0), 1), std::nullopt); // B never comes up
    EXPECT_EQ(FewestDrawsFor(Needs(0, Max, 0, 0), 1), Max);

    EXPECT_EQ(WhyNoDraws(Needs(99, 2, 2, 0), 1), TPlanShortfall::NeverCertain);
    EXPECT_EQ(WhyNoDraws(Needs(99, 2, 2, 0), 0.999), TPlanShortfall::None);
    EXPECT_EQ(WhyNoDraws(Needs(0, 5, 1, 0), 1), TPlanShortfall::CardNeverDrawn);
    EXPECT_EQ(WhyNoDraws(Needs(32768, 0, 0, 65000), 0.99), TPlanShortfall::PastDrawLimit);
}

// Targets 1 - 10^-k against a reference that sums, in 60 digits, every way
// the needs can fall short (inclusion-exclusion over exact multinomial terms;
// pool 3's huge need by its own binomial tail, the pairs being under 1e-40
// of it): the answer n has miss(n) <= 1 - target < miss(n - 1), and the
// miss at n is good to 1e-12 relative.
struct TNearOneCase {
    std::string Name;
    TTrialSettings Settings;
    double Target;
    std::int32_t Draws;
    double Miss; // at Draws, from the reference
};

class NearOne : public testing::TestWithParam<TNearOneCase> {};

TEST_P(NearOne, AnswersTheTrueCountAndMiss) {
    const TNearOneCase& c = GetParam();
    EXPECT_EQ(FewestDrawsFor(c.Settings, c.Target), c.Draws);
    EXPECT_NEAR(MissAt(c.Settings, c.Draws), c.Miss, 1e-12 * c.Miss);
    EXPECT_NEAR(HitAt(c.Settings, c.Draws), 1 - c.Miss, 0x1p-53);
}

// 1 - 10^-k for k = 1 to 15, as decimals.
constexpr double NearOneTargets[] = {
    0.9,           0.99,           0.999,           0.9999,           0.99999,
    0.999999,      0.9999999,      0.99999999,      0.999999999,      0.9999999999,
    0.99999999999, 0.999999999999, 0.9999999999999, 0.99999999999999, 0.999999999999999};

// A series of targets for one set of needs: the answer and its miss at each.
struct TNearOneSeries {
    const char* Name;
    TTrialSettings Settings;
    std::int32_t Draws[15];
    double Miss[15];
};

const TNearOneSeries NearOneSeries[] = {
    {"Defaults",
     {99, 0, 2, 2, 0},
     {465, 733, 986, 1233, 1476, 1717, 1956, 2194, 2430, 2666, 2900, 3135, 3368, 3602, 3834},
     {0.099800822295719779, 0.0099177936153918792, 0.0009936230402284893, 9.9397245407032913e-5, 9.9715147869458153e-6,
      9.9541402207541487e-7, 9.9521288557540506e-8, 9.9112345108771362e-9, 9.9564905121240889e-10,
      9.9147854150879651e-11, 9.9956600150160931e-12, 9.9176975410152978e-13, 9.9833782173074799e-14,
      9.9057016653948529e-15, 9.9850464177409943e-16}},
    {"DefaultsWithC2",
     {99, 0, 2, 2, 2},
     {512, 778, 1030, 1276, 1519, 1759, 1998, 2235, 2472, 2707, 2942, 3176, 3409, 3643, 3875},
     {0.099820912638890982, 0.0099233588820137991, 0.00099209517862335808, 9.9465670207925429e-5, 9.9302338951795751e-6,
      9.97336238288194e-7, 9.9451061799135245e-8, 9.9802110761927633e-9, 9.9120830302113881e-10, 9.9538247953339397e-11,
      9.9255829226173565e-12, 9.935636039823766e-13, 9.9930158336455904e-14, 9.9079332274109323e-15,
      9.9808375395834315e-16}},
    {"Needs5Each",
     {99, 0, 5, 5, 5},
     {962, 1298, 1602, 1890, 2168, 2439, 2705, 2967, 3225, 3481, 3735, 3987, 4237, 4486, 4734},
     {0.099908107218538099, 0.009982873060240567, 0.00099527877632171765, 9.9473487951225829e-5, 9.9513096440280384e-6,
      9.9601460079540321e-7, 9.952958100222668e-8, 9.9420538940462013e-9, 9.9983537599355015e-10,
      9.9955739254549381e-11, 9.9712128592519732e-12, 9.9553185164385494e-13, 9.972158159211827e-14,
      9.9492711137684432e-15, 9.9021488416638114e-16}},
    {"Needs50Each",
     {99, 0, 50, 50, 50},
     {6290, 7047, 7672, 8228, 8740, 9220, 9675, 10112, 10532, 10940, 11336, 11723, 12102, 12473, 12837},
     {0.099830539183132989, 0.0099923820771492278, 0.00099865407180070102, 9.9960140212977328e-5, 9.9825820594157418e-6,
      9.9720177953971996e-7, 9.9986439418883458e-8, 9.962320184311559e-9, 9.9966565701045205e-10,
      9.9704744395232807e-11, 9.9934436094793223e-12, 9.9805042719143408e-13, 9.9422544417532736e-14,
      9.9386189523885083e-15, 9.9594575055259766e-16}},
    {"Pool3HugeB",
     {3, 0, 13, 30485564, 7},
     {91479609, 91493743, 91504079, 91512587, 91519974, 91526585, 91532620, 91538205, 91543427, 91548348, 91553014,
      91557460, 91561715, 91565803, 91569739},
     {0.09998932186374043, 0.0099995937868222167, 0.00099980634186642103, 9.9984217310186611e-5, 9.9978790332628135e-6,
      9.9990125497258275e-7, 9.9986657110863269e-8, 9.9995640350000426e-9, 9.9994441069654061e-10,
      9.9982158161395705e-11, 9.9970172249624122e-12, 9.9989036652765829e-13, 9.9989881050569723e-14,
      9.9887639122805495e-15, 9.9877395630404651e-16}},
    {"Pool2RareC",
     {2, 0, 1, 1, 1},
     {75450, 150900, 226350, 301800, 377250, 452700, 528150, 603600, 679050, 754500, 829950, 905401, 980840, 1056326,
      1131776},
     {0.099999868860470584, 0.0099999737721113144, 0.00099999606581927679, 9.999947544291419e-5, 9.9999344304072676e-6,
      9.9999213165403137e-7, 9.9999082026905572e-8, 9.9998950888579982e-9, 9.9998819750426366e-10,
      9.9998688612444724e-11, 9.9998557474635055e-12, 9.9995374627209244e-13, 1.0002881738020499e-13,
      9.9918850075890378e-15, 9.9918719042780591e-16}},
};

std::vector<TNearOneCase> NearOneCases() {
    std::vector<TNearOneCase> cases;
    for (const TNearOneSeries& series : NearOneSeries) {
        for (std::size_t k = 0; k < std::size(NearOneTargets); ++k) {
            cases.push_back({series.Name + std::string("_1em") + std::to_string(k + 1), series.Settings,
                             NearOneTargets[k], series.Draws[k], series.Miss[k]});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Targets, NearOne, testing::ValuesIn(NearOneCases()),
                         [](const testing::TestParamInfo<TNearOneCase>& row) { return row.param.Name; });

// Below the double sums' floor the probability is summed in long double and
// kept as a subnormal: 153 draws all A (331 values in 32768) have a chance
// of 4.68e-306, and 157 draws reach 1e-306 for a need of 155.
TEST(FewestDrawsFor, TinyTargetsUnderTheDoubleRange) {
    EXPECT_EQ(FewestDrawsFor(Needs(99, 153, 0, 0), 1e-306), 153);
    EXPECT_NEAR(HitAt(Needs(99, 153, 0, 0), 153), 4.6756608161240849e-306, 1e-320);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 155, 0, 0), 1e-306), 157);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 155, 0, 0), 5e-324), 155);
    EXPECT_EQ(FewestDrawsFor(Needs(99, 70, 70, 70), 1e-306), 219); // 4.46e-308 at 218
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
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(FewestDrawsFor(Needs(99, 2, 2, 0), target), std::invalid_argument) << target;
    }
}

double Share(std::uint32_t values) {
    return values / 32768.0;
}

// E[max] of two independent Gamma(a, rate p): a / p + Gamma(a + 1/2) / (sqrt(pi) Gamma(a) p).
double TwoEqualCards(double need, double share) {
    return (need + 1 / (std::sqrt(std::numbers::pi) * boost::math::tgamma_delta_ratio(need, 0.5))) / share;
}

void ExpectRelative(std::optional<double> actual, double expected, double relative, const TTrialSettings& settings) {
    ASSERT_TRUE(actual.has_value()) << Describe(settings);
    EXPECT_NEAR(*actual, expected, relative * expected) << Describe(settings);
}

TEST(ExpectedDraws, MatchesClosedForms) {
    // One needed card: a / p.
    ExpectRelative(ExpectedDraws(Needs(99, 0, 7, -1)), 7 / Share(331), 1e-15, Needs(99, 0, 7, -1));
    ExpectRelative(ExpectedDraws(Needs(0, Max, 0, 0)), Max, 1e-15, Needs(0, Max, 0, 0));
    // One each of two cards: 1/pA + 1/pB - 1/(pA + pB).
    struct Pair {
        TTrialSettings settings;
        std::uint32_t a, b;
    };
    for (const Pair& c : {Pair{Needs(2, 1, 1, 0), 16384, 16383}, Pair{Needs(2, 0, 1, 1), 16383, 1},
                          Pair{Needs(99, 1, 0, 1), 331, 331}, Pair{Needs(-131074, 1, 0, 1), 1, 1}}) {
        const double pA = Share(c.a), pB = Share(c.b);
        ExpectRelative(ExpectedDraws(c.settings), 1 / pA + 1 / pB - 1 / (pA + pB), 1e-12, c.settings);
    }
    // Two cards alike, from small needs up to ones where the mean is 7e13 draws.
    for (const std::int32_t need : {2, 9999, 10000, 20000, 1000000000}) {
        ExpectRelative(ExpectedDraws(Needs(99, need, need, 0)), TwoEqualCards(need, Share(331)), 1e-12,
                       Needs(99, need, need, 0));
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
    EXPECT_EQ(ExpectedDraws(Needs(1, 1, 1, 1)), std::nullopt); // pool 1 has no C
    EXPECT_EQ(ExpectedDraws(Needs(0, 0, 5, 0)), std::nullopt);
}

void ExpectCurveShape(const std::vector<THitCurvePoint>& curve, std::int32_t last, std::size_t maxPoints,
                      const TTrialSettings& settings) {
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
        EXPECT_EQ(curve.size(), 987u); // 0 to 986: few enough for every count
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
        // Nothing needed: still two ends to draw a line between.
        ExpectCurveShape(HitCurve(Needs(-7, 0, 0, 0), 1001, spacing), 1, 1001, Needs(-7, 0, 0, 0));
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

    // Nothing needed: a hit at every count, drawn as a line at 1.
    const TDrawPlan none = ComputeDrawPlan(Needs(99, 0, 0, 0));
    EXPECT_EQ(none.Shortfall, TPlanShortfall::None);
    EXPECT_EQ(none.Draws99, 0);
    ASSERT_GE(none.Curve.size(), 2u);
    for (const THitCurvePoint& point : none.Curve) {
        EXPECT_EQ(point.Exact, 1.0) << point.Draws;
    }
}

} // namespace
} // namespace corvanel
