// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/model_shortfall.h"

#include "stats/model_cards.h"
#include "stats/tests/model_enumeration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvanel {
namespace {

struct TShortfallCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    std::int32_t Horizon; // the counts checked, 0 to Horizon
};

// Small models drawn with replacement, each count's figures against every
// outcome weighed on its own.
const std::vector<TShortfallCase> ShortfallCases{
    {"ThreeCardsExchange", {0, 0, 2, 1, 3}, ChancesModel(100'000'000, 150'000'000, 50'000'000, {7, 3}), 45},
    // One draw in 10^9 gives no needed card; and none does.
    {"NearlyEveryDrawCounts", {0, 0, 3, 2, 1}, ChancesModel(599'999'999, 300'000'000, 100'000'000, {4, 1}), 23},
    {"EveryDrawCounts", {0, 0, 3, 2, 0}, ChancesModel(600'000'000, 400'000'000, 0, {4, 0}), 20},
    // A needed card with no chance comes only by the exchange.
    {"ZeroChance", {0, 0, 2, 2, 1}, ChancesModel(0, 200'000'000, 100'000'000, {6, 0}), 30},
    {"NoChanceAtAll", {0, 0, 2, 1, 0}, ChancesModel(0, 0, 0, {3, 2}), 7},
    // A card with a chance and no need changes nothing.
    {"NoNeedOfA", {0, 0, 0, 2, 1}, ChancesModel(300'000'000, 150'000'000, 50'000'000, {7, 3}), 18},
    {"NoExchange", {0, 0, 2, 1, 1}, ChancesModel(300'000'000, 150'000'000, 250'000'000), 40},
    {"PoolExchange", {5, 0, 2, 1, 1}, TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {5, 2}}, 18},
    {"ExchangeEveryDraw", {0, 0, 3, 1, 2}, ChancesModel(10'000'000, 20'000'000, 30'000'000, {1, 0}), 6},
    // Needs of different sizes: every split of short and held cards.
    {"NeedsTwoThreeNine", {0, 0, 2, 3, 9}, ChancesModel(300'000'000, 200'000'000, 100'000'000, {6, 2}), 40},
    // Every draw gives a needed card.
    {"EveryDrawCountsNeedsTwoThreeNine", {0, 0, 2, 3, 9}, ChancesModel(500'000'000, 300'000'000, 200'000'000), 22},
    // A card with no chance and a large need beside two that settle.
    {"ZeroChanceLargeNeed", {0, 0, 2, 9, 1}, ChancesModel(200'000'000, 0, 100'000'000, {3, 1}), 30},
    // One card alone with a chance.
    {"OneCardWithChance", {0, 0, 4, 2, 0}, ChancesModel(0, 250'000'000, 0, {5, 0}), 30},
};

class ShortfallAgainstBruteForce : public testing::TestWithParam<TShortfallCase> {};

TEST_P(ShortfallAgainstBruteForce, EachCountAndTheSumOfMisses) {
    const TShortfallCase& c = GetParam();
    TCardDrawShortfall table(ModelCards(c.Settings, c.Model));
    long double misses = 0;
    for (std::int32_t n = 0; n <= c.Horizon; ++n) {
        TTrialSettings at = c.Settings;
        at.DrawsPerTrial = n;
        const TEnumeratedOdds odds = EnumerateOutcomes(at, c.Model);
        misses += odds.Miss;
        const std::optional<double> hit = table.Side(n, false), miss = table.Side(n, true);
        ASSERT_TRUE(hit && miss) << n;
        // Each side to its own digits, the miss too where it is tiny.
        EXPECT_NEAR(*hit, static_cast<double>(odds.Hit), 1e-12 * static_cast<double>(odds.Hit) + 1e-300) << n;
        EXPECT_NEAR(*miss, static_cast<double>(odds.Miss), 1e-12 * static_cast<double>(odds.Miss) + 1e-300) << n;
    }
    const std::optional<double> sum = table.MissSum(c.Horizon + 1);
    ASSERT_TRUE(sum.has_value());
    EXPECT_NEAR(*sum, static_cast<double>(misses), 1e-12 * static_cast<double>(misses));
}

INSTANTIATE_TEST_SUITE_P(Models, ShortfallAgainstBruteForce, testing::ValuesIn(ShortfallCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

// At thousands of draws the table's rows come from hundreds of steps: its
// figures against the law carried draw by draw, which takes every draw.
TEST(CardDrawShortfall, LongWaitsAgreeWithTheLawCarriedDrawByDraw) {
    const TModelCards cards = ModelCards({0, 0, 12, 9, 7}, ChancesModel(7'500'000, 5'000'000, 2'500'000, {300, 120}));
    TCardDrawShortfall table(cards);
    TCappedLaw law(cards);
    double misses = 0;
    for (std::int64_t n = 0; n < 8400; ++n) {
        const std::int64_t allowed = ExchangesAt(cards.Exchange, n);
        if (n % 97 == 0 || n % 300 == 179 || n % 300 == 180) {
            EXPECT_NEAR(*table.Side(n, false), law.HitMass(allowed), 1e-11 * law.HitMass(allowed) + 1e-300) << n;
            EXPECT_NEAR(*table.Side(n, true), law.MissMass(allowed), 1e-11 * law.MissMass(allowed) + 1e-300) << n;
        }
        misses += law.MissMass(allowed);
        law.Step(n);
    }
    EXPECT_NEAR(*table.MissSum(8400), misses, 1e-11 * misses);
}

// Larger needs, where the capped law has thousands of states: the rows
// against it at every count.
struct TCappedCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    std::int64_t Horizon;
};

class ShortfallAgainstCappedLaw : public testing::TestWithParam<TCappedCase> {};

TEST_P(ShortfallAgainstCappedLaw, EachCount) {
    const TCappedCase& c = GetParam();
    const TModelCards cards = ModelCards(c.Settings, c.Model);
    TCardDrawShortfall table(cards);
    TCappedLaw law(cards);
    for (std::int64_t n = 0; n < c.Horizon; ++n) {
        const std::int64_t allowed = ExchangesAt(cards.Exchange, n);
        const std::optional<double> hit = table.Side(n, false), miss = table.Side(n, true);
        ASSERT_TRUE(hit && miss) << n;
        const double hitMass = allowed >= cards.NeedSum() ? 1 : law.HitMass(allowed);
        const double missMass = allowed >= cards.NeedSum() ? 0 : law.MissMass(allowed);
        EXPECT_NEAR(*hit, hitMass, 1e-12 * hitMass + 1e-300) << n;
        EXPECT_NEAR(*miss, missMass, 1e-12 * missMass + 1e-300) << n;
        law.Step(n);
    }
}

const TCappedCase CappedCases[] = {
    // Three sizeable needs at 1 % with an exchange every 40.
    {"NeedsTwelveEach", {0, 0, 12, 12, 12}, ChancesModel(10'000'000, 10'000'000, 10'000'000, {40, 0}), 1500},
    // Two needs of one beside one of 40.
    {"NeedsOneOneForty", {0, 0, 1, 1, 40}, ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0}), 2400},
    // A need of 150 with no chance, beside cards that take hundreds of draws.
    {"ZeroChanceNeedOf150", {0, 0, 150, 3, 2}, ChancesModel(0, 10'000'000, 5'000'000, {10, 7}), 1600},
    // Every draw gives a needed card.
    {"EveryDrawCountsNeedsTwoThreeForty", {0, 0, 2, 3, 40}, ChancesModel(700'000'000, 200'000'000, 100'000'000), 400},
};

INSTANTIATE_TEST_SUITE_P(Models, ShortfallAgainstCappedLaw, testing::ValuesIn(CappedCases),
                         [](const auto& testInfo) { return testInfo.param.Name; });

// Waits of millions of draws are summed a run of equal exchanges at a time:
// against the law carried draw by draw, cheap here with a few states.
TEST(CardDrawShortfall, MillionsOfDrawsAgreeWithTheLawCarriedDrawByDraw) {
    struct TLongCase {
        std::string Name;
        TTrialSettings Settings;
        TDrawModel Model;
    };
    const TLongCase cases[] = {
        // A few card draws in each run of 10^6 counts.
        {"rare cards", {0, 0, 2, 1, 0}, ChancesModel(2'000, 1'000, 0, {1'000'000, 123'456})},
        // Every need met long before the first exchange.
        {"common cards", {0, 0, 3, 2, 0}, ChancesModel(1'000'000, 2'000'000, 0, {700'000, 0})},
        // A needed card with no chance: the exchanges alone bring it.
        {"no chance", {0, 0, 1, 2, 0}, ChancesModel(0, 3'000, 0, {800'000, 5})},
        {"no card at all", {0, 0, 1, 1, 0}, ChancesModel(0, 0, 0, {600'000, 0})},
    };
    for (const TLongCase& c : cases) {
        const TModelCards cards = ModelCards(c.Settings, c.Model);
        const std::int64_t horizon = cards.Exchange.Every * cards.NeedSum() - cards.Exchange.Progress;
        TCappedLaw law(cards);
        double misses = 0;
        for (std::int64_t n = 0; n < horizon; ++n) {
            misses += law.MissMass(ExchangesAt(cards.Exchange, n));
            law.Step(n);
        }
        const std::optional<double> sum = TCardDrawShortfall(cards).MissSum(horizon);
        ASSERT_TRUE(sum.has_value()) << c.Name;
        EXPECT_NEAR(*sum, misses, 1e-10 * misses) << c.Name;
    }
}

} // namespace
} // namespace corvanel
