// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/model_probability.h"

#include "core/draw_generator.h"
#include "stats/exact_probability.h"
#include "stats/tests/model_enumeration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvanel {
namespace {

// Checks the hit and miss probabilities of the draw models at a fixed number of draws. Larger
// models are compared with stored exact values, and small ones with the enumeration of every
// outcome, which also supplies the figure for equally likely cards and tells whether a miss is
// possible at all. The remaining tests tie the default model to the functions that take no model,
// pin the draw at which exchanges make a hit certain, and list input that must be refused. This
// constant is the tolerance, always scaled by the expected value.
constexpr double Relative = 1e-9;

// One stored figure can be followed by hand: Deck60OneA misses when none of 4 copies is among 7 of
// 60 cards, which is (53 * 52 * 51 * 50) / (60 * 59 * 58 * 57) = 0.6005, leaving a hit of 0.3995.
struct TKnownCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    double Hit; // from exact rational arithmetic, rounded to a double
};

// Computed with exact fractions from every capped outcome by
// inclusion-exclusion, nothing like the library's conditioning.
const std::vector<TKnownCase> KnownCases{
    {"Pickups400", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}), 0.20610868403142502},
    {"Pickups600", {0, 600, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}), 0.7616716496086539},
    {"Pickups800", {0, 800, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}), 0.9775996842529229},
    {"Pickups1000", {0, 1000, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}), 0.9991955341207417},
    {"Pickups1000NoExchange", {0, 1000, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0), 0.7546854438400449},
    {"Deck60OneA", {60, 7, 1, 0, 0}, DeckModel(4, 0, 0), 0.3994996257446656},
    {"Deck60EachOfThree", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10), 0.09410321285801922},
    {"Deck40OneA", {40, 5, 1, 0, 0}, DeckModel(4, 0, 0), 0.4270707954918481},
    {"Deck100000TenEachOfTwo", {100000, 2000, 10, 10, 0}, DeckModel(1000, 1000, 0), 0.9909600646524558},
};

class KnownValues : public testing::TestWithParam<TKnownCase> {};

TEST_P(KnownValues, HitAndMissMatch) {
    const TKnownCase& c = GetParam();
    const double hit = HitProbability(c.Settings, c.Model);
    EXPECT_NEAR(hit, c.Hit, Relative * c.Hit);
    // The miss is held to its own size. For Pickups1000 it is about 0.0008, so the tolerance is
    // near 8e-13, and a miss with an error of 1e-9 would fail although the hit would still pass.
    EXPECT_NEAR(MissProbability(c.Settings, c.Model), 1 - c.Hit, Relative * (1 - c.Hit));
    // Only a pool has a separate figure for equally likely cards. Chances and decks must return
    // the very same double, hence the exact comparison.
    EXPECT_EQ(IdealHitProbability(c.Settings, c.Model), hit);
}

INSTANTIATE_TEST_SUITE_P(Models, KnownValues, testing::ValuesIn(KnownCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

// Holds no expected value, because the test enumerates it. The work grows with the cube of the
// draws, so new cases should keep them few.
struct TSmallCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
};

// Small enough to sum every outcome; chosen to reach every short set, the
// exchange's edges, chances summing to 1 and decks with few other cards.
const std::vector<TSmallCase> SmallCases{
    {"ChancesThree", {0, 30, 3, 2, 4}, ChancesModel(100'000'000, 150'000'000, 200'000'000)},
    {"ChancesExchange", {0, 30, 3, 2, 4}, ChancesModel(100'000'000, 150'000'000, 200'000'000, {7, 3})},
    {"ChancesExchangeEvery1", {0, 5, 3, 2, 4}, ChancesModel(100'000'000, 150'000'000, 200'000'000, {1, 0})},
    {"ChancesSumOne", {0, 12, 4, 3, 2}, ChancesModel(500'000'000, 300'000'000, 200'000'000, {5, 4})},
    {"ChancesOneZero", {0, 25, 2, 1, 0}, ChancesModel(0, 250'000'000, 0, {10, 0})},
    {"ChancesTiny", {0, 40, 2, 2, 2}, ChancesModel(1, 999'000'000, 1, {15, 2})},
    {"PoolExchange", {7, 28, 3, 3, 2}, TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {6, 1}}},
    {"PoolOfTwoExchange", {2, 10, 3, 3, 1}, TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {4, 0}}},
    {"DeckThree", {40, 12, 2, 1, 3}, DeckModel(4, 3, 8)},
    {"DeckNoOthers", {11, 8, 3, 2, 3}, DeckModel(4, 3, 4)},
    {"DeckAllDrawn", {20, 20, 2, 2, 2}, DeckModel(3, 2, 4)},
    {"DeckNeedOverCopies", {30, 10, 5, 1, 0}, DeckModel(4, 3, 0)},
    {"DeckNothingDrawn", {30, 0, 1, 0, 0}, DeckModel(4, 3, 0)},
};

class SmallModels : public testing::TestWithParam<TSmallCase> {};

TEST_P(SmallModels, MatchEveryOutcomeSummed) {
    const TSmallCase& c = GetParam();
    const TEnumeratedOdds odds = EnumerateOutcomes(c.Settings, c.Model);
    const double hit = HitProbability(c.Settings, c.Model);
    const double miss = MissProbability(c.Settings, c.Model);
    // Where the enumerated side is 0 the tolerance is 0 too, so the library must return exactly 0:
    // the hit in DeckNeedOverCopies, which needs 5 of 4 copies, and the miss in DeckAllDrawn,
    // where the whole deck is drawn.
    EXPECT_NEAR(hit, static_cast<double>(odds.Hit), Relative * static_cast<double>(odds.Hit));
    EXPECT_NEAR(miss, static_cast<double>(odds.Miss), Relative * static_cast<double>(odds.Miss));
    EXPECT_EQ(MissImpossible(c.Settings, c.Model), odds.Miss == 0);
    if (c.Model.Kind == TDrawModelKind::Pool && c.Settings.PoolSize > 0) {
        // Enumerates again with equal weights. In PoolOfTwoExchange the third card does not exist,
        // so its need can be met only by one of the 10 / 4 = 2 exchanges.
        const TEnumeratedOdds ideal = EnumerateOutcomes(c.Settings, c.Model, true);
        const std::optional<double> value = IdealHitProbability(c.Settings, c.Model);
        ASSERT_TRUE(value.has_value());
        EXPECT_NEAR(*value, static_cast<double>(ideal.Hit), Relative * static_cast<double>(ideal.Hit));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, SmallModels, testing::ValuesIn(SmallCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

TEST(ModelProbability, PlainPoolIsTheProgramsOwnFigure) {
    // Includes a pool of 0 and one of -3: whatever the functions without a model answer there, an
    // empty ideal included, the default model must answer too.
    for (const TTrialSettings settings : {TTrialSettings{10, 50, 2, 1, 1}, TTrialSettings{2, 7, 3, 0, 0},
                                          TTrialSettings{0, 5, 1, 0, 0}, TTrialSettings{-3, 5, 1, 1, 0}}) {
        EXPECT_EQ(HitProbability(settings, TDrawModel{}), HitProbability(settings));
        EXPECT_EQ(IdealHitProbability(settings, TDrawModel{}), IdealHitProbability(settings));
    }
}

TEST(ModelProbability, ExchangeCoveringEveryNeedIsCertain) {
    const TDrawModel model = ChancesModel(0, 0, 0, {10, 9});
    // 21 draws with 9 counted: three exchanges, the three needs.
    EXPECT_EQ(HitProbability({0, 21, 1, 1, 1}, model), 1.0);
    EXPECT_TRUE(MissImpossible({0, 21, 1, 1, 1}, model));
    // One draw fewer gives (20 + 9) / 10 = 2 exchanges for three needs, and no card has a chance
    // of its own, so the hit drops from 1 straight to 0.
    EXPECT_EQ(HitProbability({0, 20, 1, 1, 1}, model), 0.0);
    EXPECT_FALSE(MissImpossible({0, 20, 1, 1, 1}, model));
}

TEST(ModelProbability, RefusesModelsThatDoNotFit) {
    // Three misfits: an exchange on a deck, 61 draws from 60 cards, and chances that sum to 1.2.
    // Each check passes wherever in its expression the exception is thrown, building the model
    // included.
    EXPECT_THROW(HitProbability({60, 7, 1, 0, 0}, TDrawModel{TDrawModelKind::Deck, {}, {4, 0, 0}, {10, 0}}),
                 std::invalid_argument);
    EXPECT_THROW(HitProbability({60, 61, 1, 0, 0}, DeckModel(4, 0, 0)), std::invalid_argument);
    EXPECT_THROW(MissProbability({0, 7, 1, 0, 0}, ChancesModel(600'000'000, 600'000'000, 0)), std::invalid_argument);
}

} // namespace
} // namespace corvanel
