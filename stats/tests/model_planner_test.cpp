// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/model_planner.h"

#include "stats/model_probability.h"
#include "stats/tests/model_enumeration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanel {
namespace {

// Checks the planning functions (fewest draws for a target, expected draws, hit curves, budgets)
// against answers reached another way. Small models are enumerated at each draw count up to a
// horizon, long waits are held to tabulated sums, and the combined plans must agree with the
// single functions they draw on. Tables of cases feed the parameterized tests, and the plain tests
// cover edges such as needs that can never be met and refused input. Tolerances are relative to
// the expected value, so small figures are checked as strictly as large ones.
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();

// Takes the settings by value, so a case's own settings stay as they are while a test walks
// through the draw counts.
TTrialSettings WithDraws(TTrialSettings settings, std::int32_t draws) {
    settings.DrawsPerTrial = draws;
    return settings;
}

// Settings leaves the draws per trial at 0; the test fills them in for each count from 0 to
// Horizon.
struct TPlanCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    std::int32_t Horizon; // past it the brute force's miss is 0 or below 1e-19
};

// With an exchange the miss ends once the exchanges cover the summed needs. PoolExchange needs 4
// cards and has 2 draws already counted towards an exchange every 5, so (18 + 2) / 5 = 4 makes 18
// its horizon.
const std::vector<TPlanCase> PlanCases{
    {"ChancesTwo", {0, 0, 2, 1, 0}, ChancesModel(400'000'000, 300'000'000, 0), 90},
    {"ChancesExchange", {0, 0, 2, 1, 1}, ChancesModel(100'000'000, 150'000'000, 50'000'000, {7, 3}), 25},
    {"ChancesSumOneExchange", {0, 0, 3, 2, 0}, ChancesModel(600'000'000, 400'000'000, 0, {4, 0}), 20},
    {"PoolExchange", {5, 0, 2, 1, 1}, TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {5, 2}}, 18},
    // One draw in 10^9 gives no needed card.
    {"ChancesNearSumOneExchange", {0, 0, 3, 2, 0}, ChancesModel(599'999'999, 400'000'000, 0, {4, 1}), 20},
    {"ChancesZeroChanceExchange", {0, 0, 2, 2, 1}, ChancesModel(0, 200'000'000, 100'000'000, {6, 0}), 30},
    {"ChancesNoNeedOfAExchange", {0, 0, 0, 2, 1}, ChancesModel(300'000'000, 150'000'000, 50'000'000, {7, 3}), 18},
    {"DeckThree", {60, 0, 1, 1, 1}, DeckModel(4, 4, 10), 60},
    {"DeckTwoOfA", {30, 0, 2, 1, 0}, DeckModel(3, 5, 0), 30},
};

class PlanAgainstBruteForce : public testing::TestWithParam<TPlanCase> {};

// Builds the answers count by count, then compares. The expected number of draws is the sum over n
// >= 0 of the probability that n draws still miss, so adding up the brute force's misses gives the
// mean without looking at when the last card arrives. The scan takes the first count whose hit
// reaches the target.
TEST_P(PlanAgainstBruteForce, FewestDrawsScanAndExpectedSum) {
    const TPlanCase& c = GetParam();
    std::vector<double> hits;
    long double expected = 0;
    std::optional<std::int32_t> certain;
    for (std::int32_t n = 0; n <= c.Horizon; ++n) {
        hits.push_back(HitProbability(WithDraws(c.Settings, n), c.Model));
        const TEnumeratedOdds odds = EnumerateOutcomes(WithDraws(c.Settings, n), c.Model);
        expected += odds.Miss;
        // Certainty is read from a miss of exactly 0, since a hit probability can round to 1.0
        // while a miss is still possible. In DeckThree 56 of the 60 cards are not A, so the first
        // certain count is 57.
        if (odds.Miss == 0 && !certain) {
            certain = n;
        }
    }
    for (const double target : {0.01, 0.5, 0.9, 0.99, 1.0}) {
        std::optional<std::int32_t> scan;
        if (target < 1) {
            const auto first = std::find_if(hits.begin(), hits.end(), [&](double h) { return h >= target; });
            if (first != hits.end()) {
                scan = static_cast<std::int32_t>(first - hits.begin());
            }
        } else {
            scan = certain;
        }
        // An empty scan proves something only for a deck, whose horizon is the whole deck. With
        // replacement the target may simply lie past the horizon, or certainty may never come, so
        // those targets are skipped.
        if (scan || c.Model.Kind == TDrawModelKind::Deck) {
            EXPECT_EQ(FewestDrawsFor(c.Settings, c.Model, target), scan) << "target " << target;
        }
    }
    const std::optional<double> mean = ExpectedDraws(c.Settings, c.Model);
    ASSERT_TRUE(mean.has_value());
    EXPECT_NEAR(*mean, static_cast<double>(expected), 1e-9 * static_cast<double>(expected));
    // Room for every count: the curve's points are each count's own figure.
    for (const THitCurvePoint& point : HitCurve(c.Settings, c.Model, static_cast<std::size_t>(c.Horizon) + 2)) {
        const long double hit = EnumerateOutcomes(WithDraws(c.Settings, point.Draws), c.Model).Hit;
        // The added 1e-300 keeps the tolerance above zero where the hit is 0, as with no draws at
        // all.
        EXPECT_NEAR(point.Exact, static_cast<double>(hit), 1e-12 * static_cast<double>(hit) + 1e-300) << point.Draws;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, PlanAgainstBruteForce, testing::ValuesIn(PlanCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

// Expected draws for needs 1, 1 and t with three equal chances and an
// exchange, summed at 50 digits from three binomial tails carried count by
// count (P(A and B come, C at least k), with k falling by one at each
// exchange). The last two wait past a million draws, so they are summed a
// run of exchanges at a time.
struct TWaitCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    double Expected;
};

// A rough check on each figure: the large need is met by draws and exchanges together. At 1 % with
// an exchange every 100 draws, each 100 draws bring about 1 + 1 cards, so 50 take about 2500. At
// 0.1 % and 10'000 it is 10 + 1 per 10'000 draws, so 110 take about 100'000. At 0.1 % and 1'000 it
// is 1 + 1 per 1'000, so 1100 take about 550'000.
const std::vector<TWaitCase> WaitCases{
    {"Chances1PercentNeed50",
     {0, 0, 1, 1, 50},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0}),
     2512.625000014981859},
    {"RareChancesNeed110",
     {0, 0, 1, 1, 110},
     ChancesModel(1'000'000, 1'000'000, 1'000'000, {10'000, 0}),
     100413.2643505902439},
    {"RareChancesNeed1100", {0, 0, 1, 1, 1100}, ChancesModel(1'000'000, 1'000'000, 1'000'000, {1'000, 0}), 550125.125},
};

class LongWaits : public testing::TestWithParam<TWaitCase> {};

TEST_P(LongWaits, ExpectedDrawsMatchTheTails) {
    const TWaitCase& c = GetParam();
    const std::optional<double> expected = ExpectedDraws(c.Settings, c.Model);
    ASSERT_TRUE(expected.has_value());
    EXPECT_NEAR(*expected, c.Expected, 1e-12 * c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Models, LongWaits, testing::ValuesIn(WaitCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

// A default model must give the same plan as the overloads that take no model. The comparisons are
// exact, so a route that merely rounds differently fails here.
TEST(ModelPlanner, PlainPoolIsThePlannersOwnPlan) {
    const TTrialSettings settings{40, 0, 3, 2, 1};
    const TDrawPlan own = ComputeDrawPlan(settings, 101);
    const TDrawPlan plan = ComputeDrawPlan(settings, TDrawModel{}, 101);
    EXPECT_EQ(plan.Draws50, own.Draws50);
    EXPECT_EQ(plan.Draws99, own.Draws99);
    EXPECT_EQ(plan.Expected, own.Expected);
    ASSERT_EQ(plan.Curve.size(), own.Curve.size());
    for (std::size_t i = 0; i < own.Curve.size(); ++i) {
        EXPECT_EQ(plan.Curve[i].Exact, own.Curve[i].Exact);
    }
    EXPECT_EQ(FewestDrawsFor(settings, TDrawModel{}, 1.0), FewestDrawsFor(settings, 1.0));
}

TEST(ModelPlanner, ExchangeCurveShowsEveryStep) {
    const TTrialSettings settings{0, 0, 5, 5, 0};
    const TDrawModel model = ChancesModel(7'500'000, 7'500'000, 0, {200, 50});
    const std::vector<THitCurvePoint> curve = HitCurve(settings, model, 101);
    ASSERT_LE(curve.size(), 101u);
    const std::int32_t last = curve.back().Draws;
    EXPECT_EQ(last, FewestDrawsFor(settings, model, 0.999));
    // With 50 draws already counted, exchanges fall at 150, 350, 550 and so on. The curve has to
    // hold both the count just before and the count at each one, or the jump would be drawn as a
    // slope.
    for (std::int32_t at = 150; at <= last; at += 200) {
        for (const std::int32_t n : {at - 1, at}) {
            const auto point =
                std::find_if(curve.begin(), curve.end(), [&](const THitCurvePoint& p) { return p.Draws == n; });
            // Has to stop the test here, because the lines below dereference the iterator.
            ASSERT_NE(point, curve.end()) << n;
            const double exact = HitProbability(WithDraws(settings, n), model);
            EXPECT_NEAR(point->Exact, exact, 1e-12 * exact);
            // Chances are given outright, so there is no separate figure for equally likely cards.
            EXPECT_EQ(point->Ideal, point->Exact);
        }
    }
    EXPECT_TRUE(
        std::is_sorted(curve.begin(), curve.end(), [](const auto& a, const auto& b) { return a.Draws < b.Draws; }));
}

// A pool with an exchange keeps both figures along its curve: the exact one
// and the one with every card equally likely.
TEST(ModelPlanner, PoolExchangeCurveKeepsTheIdeal) {
    const TTrialSettings settings{200, 0, 5, 5, 5};
    const TDrawModel model{TDrawModelKind::Pool, {}, {1, 1, 1}, {100, 0}};
    const std::vector<THitCurvePoint> curve = HitCurve(settings, model, 51);
    for (const THitCurvePoint& point : curve) {
        const std::optional<double> ideal = IdealHitProbability(WithDraws(settings, point.Draws), model);
        ASSERT_TRUE(point.Ideal.has_value()) << point.Draws;
        EXPECT_NEAR(*point.Ideal, *ideal, 1e-12 * *ideal) << point.Draws;
        const double exact = HitProbability(WithDraws(settings, point.Draws), model);
        EXPECT_NEAR(point.Exact, exact, 1e-12 * exact) << point.Draws;
    }
}

TEST(ModelPlanner, DeckNeedOverCopiesIsNever) {
    // Five A are needed, the deck holds four and no exchange makes up the difference. The plan
    // then names the card and leaves its figures empty, while the curve still runs to the last of
    // the 60 cards with a hit of exactly 0.
    const TDrawPlan plan = ComputeDrawPlan({60, 0, 5, 1, 0}, DeckModel(4, 4, 0), 11);
    EXPECT_EQ(plan.NeverDrawn, std::vector<TCard>{TCard::A});
    EXPECT_EQ(plan.Shortfall, TPlanShortfall::CardNeverDrawn);
    EXPECT_FALSE(plan.Draws50.has_value());
    EXPECT_FALSE(plan.Expected.has_value());
    EXPECT_EQ(plan.Curve.back().Draws, 60);
    EXPECT_EQ(plan.Curve.back().Exact, 0.0);
}

TEST(ModelPlanner, ZeroChanceNeedIsMetByTheExchangeAlone) {
    const TDrawModel model = ChancesModel(0, 0, 0, {100, 0});
    const TTrialSettings settings{0, 0, 2, 0, 0};
    // Nothing is random here: two needs at one exchange per 100 draws are met at draw 200 exactly,
    // so the fewest and the expected draws coincide. Without the exchange both are empty.
    EXPECT_EQ(FewestDrawsFor(settings, model, 0.5), 200);
    EXPECT_EQ(ExpectedDraws(settings, model), 200.0);
    EXPECT_EQ(FewestDrawsFor(settings, ChancesModel(0, 0, 0), 0.5), std::nullopt);
    EXPECT_EQ(ExpectedDraws(settings, ChancesModel(0, 0, 0)), std::nullopt);
}

struct TBudgetCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    double Cost, Budget;
    std::int32_t Draws;
};

// Draws is the budget over the cost, rounded down and then capped: 1000 / 300 gives 3, and 100000
// / 160 gives 625. A free draw, or 1e9 / 1e-9 = 1e18 draws, is held to the largest 32-bit count,
// and a deck stops at its 40 cards although 100 are affordable.
const std::vector<TBudgetCase> BudgetCases{
    {"Floor", {0, 0, 1, 0, 0}, ChancesModel(10'000'000, 0, 0), 300, 1000, 3},
    {"FreeDraws", {0, 0, 1, 0, 0}, ChancesModel(10'000'000, 0, 0), 0, 5, Max},
    {"PastTheLimit", {0, 0, 1, 0, 0}, ChancesModel(10'000'000, 0, 0), 1e-9, 1e9, Max},
    {"NoBudget", {0, 0, 1, 0, 0}, ChancesModel(10'000'000, 0, 0), 2.5, 0, 0},
    {"DeckRunsOut", {40, 0, 1, 0, 0}, DeckModel(4, 0, 0), 1, 100, 40},
    // Figures read from the table of card draws.
    {"Exchange", {0, 0, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}), 160, 100000, 625},
};

class BudgetPlans : public testing::TestWithParam<TBudgetCase> {};

// The budget's plan, and the target's figures from the one search that
// prices it, each as its own function gives it.
TEST_P(BudgetPlans, BuyDrawsAndPriceThePlan) {
    const TBudgetCase& c = GetParam();
    const TBudgetPlan plan = ComputeBudgetPlan(c.Settings, c.Model, c.Cost, c.Budget, 0.9);
    const auto near = [](double value, double expected) { EXPECT_NEAR(value, expected, 1e-12 * expected); };
    EXPECT_EQ(plan.BudgetDraws, c.Draws);
    near(plan.ProbabilityInBudget, HitProbability(WithDraws(c.Settings, c.Draws), c.Model));
    const auto fewest = FewestDrawsFor(c.Settings, c.Model, 0.9);
    ASSERT_TRUE(fewest.has_value());
    // For Floor, a 1 % card takes 230 draws to reach 0.9, which at 300 each costs 69000, while the
    // mean of 100 draws costs 30000.
    EXPECT_EQ(plan.TargetCost, *fewest * c.Cost);
    const double expected = *ExpectedDraws(c.Settings, c.Model);
    EXPECT_EQ(plan.ExpectedCost, expected * c.Cost);

    const TTargetPlan target = ComputeTargetPlan(c.Settings, c.Model, 0.9, std::pair{c.Cost, c.Budget});
    EXPECT_EQ(target.Draws, fewest);
    near(*target.Probability, HitProbability(WithDraws(c.Settings, *fewest), c.Model));
    // Each case needs at least one card, so no draws at all cannot reach 0.9 and fewest - 1 does
    // not go below 0.
    near(*target.ProbabilityBefore, HitProbability(WithDraws(c.Settings, *fewest - 1), c.Model));
    EXPECT_EQ(target.Expected, expected);
    EXPECT_EQ(target.Budget->TargetCost, plan.TargetCost);
}

INSTANTIATE_TEST_SUITE_P(Costs, BudgetPlans, testing::ValuesIn(BudgetCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

TEST(ModelPlanner, RefusesBadFigures) {
    const TDrawModel model = ChancesModel(10'000'000, 0, 0);
    const TTrialSettings settings{0, 0, 1, 0, 0};
    // NaN needs its own try, since it compares false with everything and would pass a plain check
    // for negatives. Zero is not among the bad values: a free draw and an empty budget are both
    // valid cases above.
    for (const double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(ComputeBudgetPlan(settings, model, bad, 10, 0.5), std::invalid_argument);
        EXPECT_THROW(ComputeBudgetPlan(settings, model, 1, bad, 0.5), std::invalid_argument);
    }
    EXPECT_THROW(FewestDrawsFor(settings, model, 0), std::invalid_argument);
    EXPECT_THROW(HitCurve(settings, model, 1), std::invalid_argument);
    // 61 copies cannot fit in a deck of 60.
    EXPECT_THROW(ExpectedDraws({60, 0, 1, 0, 0}, TDrawModel{TDrawModelKind::Deck, {}, {61, 0, 0}, {}}),
                 std::invalid_argument);
}

} // namespace
} // namespace corvanel
