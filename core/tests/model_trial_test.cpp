// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/model_trial.h"

#include "core/cycle_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvanel {
namespace {

// Checks that the fast ways of running and counting model trials give exactly what the slow
// reference gives. The acceptance rules are compared with hand-worked numbers and the reference
// with known tallies, so that it can then serve as the measure for the rest. Each model case goes
// through a helper that seeds a new generator, runs the trials and keeps the tallies or hits
// together with the state left behind. Comparing that state as well catches code that counts
// correctly but reads too many or too few values, which would shift every later trial.
struct TRuleCase {
    std::string Name;
    TDrawRule Rule;
    TDrawRule Expected;
};

// Worked out by hand: L, scale q = floor(R / L), Accept = q * L, limits t * q.
TEST(DrawRule, ThresholdsAtEdgeDenominators) {
    // Each expected rule lists TwoValues, Accept and the limits Below. R is 2^15 where one value
    // serves and 2^30 where TwoValues is set. The limits are running sums, so a value is compared
    // with A, then A+B, then A+B+C. For the deck of 60 with 4, 4 and 10 cards, q = floor(32768 /
    // 60) = 546, Accept = 546 * 60 = 32760, and the limits are 4 * 546 = 2184, 8 * 546 = 4368 and
    // 18 * 546 = 9828.
    const TRuleCase cases[] = {
        // 0.75 % and 0.75 %: 3/400 each, L = 400, q = 81.
        {"chances 400", ChanceRule(ChancesModel(7'500'000, 7'500'000, 0)), {false, 32400, {243, 486, 486}}},
        // No chance at all: L = 1, every value is another card.
        {"chances 1", ChanceRule(ChancesModel(0, 0, 0)), {false, 32768, {0, 0, 0}}},
        // 1/2, 1/4, 1/4: L = 4, nothing rejected, nothing else drawn.
        {"chances 4",
         ChanceRule(ChancesModel(500'000'000, 250'000'000, 250'000'000)),
         {false, 32768, {16384, 24576, 32768}}},
        // 1/32000: the largest L one value serves, q = 1.
        {"chances 32000", ChanceRule(ChancesModel(31'250, 0, 0)), {false, 32000, {1, 1, 1}}},
        // 1/40000: the smallest L that takes two values, q = floor(2^30 / 40000) = 26843.
        {"chances 40000", ChanceRule(ChancesModel(25'000, 0, 0)), {true, 1'073'720'000, {26843, 26843, 26843}}},
        // One billionth: L = 10^9, q = 1.
        {"chances 10^9", ChanceRule(ChancesModel(1, 2, 3)), {true, 1'000'000'000, {1, 3, 6}}},
        {"deck 1", DeckRule(1, {1, 0, 0}), {false, 32768, {32768, 32768, 32768}}},
        {"deck 60", DeckRule(60, {4, 4, 10}), {false, 32760, {2184, 4368, 9828}}},
        {"deck 32768", DeckRule(32768, {1, 2, 3}), {false, 32768, {1, 3, 6}}},
        // q = floor(2^30 / 32769) = 32767; Accept = 2^30 - 1.
        {"deck 32769", DeckRule(32769, {1, 2, 3}), {true, 1'073'741'823, {32767, 98301, 196602}}},
        {"deck 2^30", DeckRule(MaxDeckSize, {1, 2, 3}), {true, 1'073'741'824, {1, 3, 6}}},
    };
    for (const TRuleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Rule.TwoValues, c.Expected.TwoValues);
        EXPECT_EQ(c.Rule.Accept, c.Expected.Accept);
        EXPECT_EQ(c.Rule.Below, c.Expected.Below);
    }
    // Chances are given in billionths and the denominator is the reduced one: 7,500,000 / 10^9 =
    // 3/400. 123,456,789 shares no factor with 10^9, so nothing cancels and the full billion
    // remains.
    EXPECT_EQ(ChanceDenominatorOf(ChancesModel(7'500'000, 7'500'000, 0)), 400u);
    EXPECT_EQ(ChanceDenominatorOf(ChancesModel(123'456'789, 0, 0)), 1'000'000'000u);
}

struct TModelCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
};

// Models with few and many rejections, one and two values a draw, and decks
// on both sides of 2^15 cards.
std::vector<TModelCase> ModelCases() {
    // The settings hold the pool or deck size (0 for chances), the draws, and the needs for A, B
    // and C. Every row must pass CheckModel, or its test stops before comparing anything. A deck
    // shrinks as it is drawn, so a row can change from two values a draw to one within a trial:
    // deck_33000 takes two values for its first 232 draws, while more than 32768 cards are left,
    // and one for the other 68, which makes 532 values a trial.
    return {
        {"chances_400", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0)},
        {"chances_400_exchange", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 13})},
        {"chances_1", {0, 33, 0, 0, 0}, ChancesModel(0, 0, 0)},
        {"chances_20000", {0, 10, 1, 1, 1}, ChancesModel(50'000'000, 150'000'000, 350'000'000)},
        {"chances_10e9", {0, 5, 1, 1, 1}, ChancesModel(123'456'789, 400'000'000, 300'000'000)},
        {"chances_40000_long", {0, 5000, 1, 0, 0}, ChancesModel(25'000, 0, 0)},
        {"chances_20000_long", {0, 5001, 1, 1, 1}, ChancesModel(50'000'000, 150'000'000, 350'000'000)},
        {"chances_400_side_by_side_longest", {0, 4096, 30, 30, 0}, ChancesModel(7'500'000, 7'500'000, 0)},
        {"chances_one_draw", {0, 1, 1, 0, 0}, ChancesModel(7'500'000, 0, 0)},
        // Lanes count only the cards with limits of their own; 2 in 5 reads
        // rejected, so many trials end past their lanes' windows.
        {"chances_20000_a_only", {0, 10, 1, 0, 0}, ChancesModel(50'000, 0, 0)},
        {"chances_20000_a_and_c", {0, 12, 1, 0, 1}, ChancesModel(50'000, 0, 150'000)},
        {"chances_400_b_only", {0, 12, 0, 1, 0}, ChancesModel(0, 7'500'000, 0)},
        // A hit of about one in two, 2 in 5 reads rejected: many hits among
        // the trials that end past their lanes' windows.
        {"chances_20000_hits_past_windows", {0, 10, 6, 0, 0}, ChancesModel(500'050'000, 0, 0, {4, 1})},
        // Chances summing to 1: C's limit and the acceptance are 2^15.
        {"chances_4_sum_one", {0, 10, 3, 2, 2}, ChancesModel(500'000'000, 250'000'000, 250'000'000)},
        // Needs past the draws: the exchanges make up the rest, or cannot.
        {"chances_need_past_draws_exchange", {0, 10, 12, 0, 0}, ChancesModel(50'000'000, 0, 0, {1, 0})},
        {"chances_need_never_met", {0, 10, 1, 2'147'483'647, 0}, ChancesModel(50'000'000, 0, 0, {3, 2})},
        {"deck_60", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10)},
        {"deck_1", {1, 1, 1, 0, 0}, DeckModel(1, 0, 0)},
        {"deck_20000", {20000, 300, 1, 1, 1}, DeckModel(1000, 2000, 3000)},
        {"deck_32768", {32768, 20, 1, 0, 0}, DeckModel(8000, 0, 0)},
        {"deck_32769", {32769, 3, 1, 0, 0}, DeckModel(8000, 8000, 8000)},
        {"deck_33000", {33000, 300, 1, 0, 0}, DeckModel(8000, 8000, 8000)},
        {"deck_2_30", {MaxDeckSize, 4, 1, 0, 0}, DeckModel(1 << 28, 1 << 28, 1 << 28)},
        {"deck_whole", {50, 50, 4, 4, 4}, DeckModel(4, 4, 4)},
        {"no_draws", {60, 0, 0, 0, 0}, DeckModel(4, 4, 4)},
        {"pool", {99, 250, 2, 2, 0}, TDrawModel{}},
        {"pool_exchange", {99, 250, 2, 2, 0}, TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {100, 0}}},
    };
}

// The tallies in trial order, with the generator's state after the last trial.
struct TTrials {
    std::vector<TTrialTally> Tallies;
    std::uint32_t State = 0;
};

// Runs any way of doing trials from a given seed, so that every way starts from the same state.
// The tallies get their full size before the span is made, because resizing them later would leave
// the span dangling. The state is read only after the run, when it shows how far the generator was
// moved.
template <typename TRun>
TTrials RunFromSeed(std::uint32_t seed, std::size_t count, TRun run) {
    TDrawGenerator generator;
    generator.Seed(seed);
    TTrials trials;
    trials.Tallies.resize(count);
    run(generator, std::span<TTrialTally>(trials.Tallies));
    trials.State = generator.State();
    return trials;
}

// One generator runs through all the trials without being seeded again, so trial i starts in the
// state that trial i - 1 left. The batch calls must reproduce this chain, not a set of separate
// starts.
TTrials ReferenceTrials(std::uint32_t seed, const TModelCase& c, std::size_t count) {
    return RunFromSeed(seed, count, [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
        for (TTrialTally& tally : tallies) {
            tally = RunModelTrialReference(generator, c.Settings, c.Model);
        }
    });
}

// The sizes are compared first because the loop indexes both vectors. A failed ASSERT leaves only
// this function: the first differing trial is reported and the state check is skipped, but the
// calling test goes on to its next comparison.
void ExpectSame(const TTrials& actual, const TTrials& expected) {
    ASSERT_EQ(actual.Tallies.size(), expected.Tallies.size());
    for (std::size_t i = 0; i < actual.Tallies.size(); ++i) {
        const TTrialTally& a = actual.Tallies[i];
        const TTrialTally& e = expected.Tallies[i];
        ASSERT_TRUE(a.A == e.A && a.B == e.B && a.C == e.C) << "trial " << i << ": " << a.A << "," << a.B << "," << a.C
                                                            << " instead of " << e.A << "," << e.B << "," << e.C;
    }
    EXPECT_EQ(actual.State, expected.State);
}

// The first trials from a seed, worked out by a separate program written from
// the rules in core/model_trial.h.
TEST(ModelTrial, ReferenceDrawsByTheRules) {
    struct TKnown {
        TModelCase Case;
        std::uint32_t Seed;
        std::vector<TTrialTally> Tallies;
    };
    // The needs are all 0 because only tallies are compared here and no trial is judged a hit or a
    // miss. The four or three tallies of a row are consecutive trials from one seed.
    const TKnown known[] = {
        {{"chances_400", {0, 400, 0, 0, 0}, ChancesModel(7'500'000, 7'500'000, 0)},
         1700000000u,
         {{5, 7, 0}, {4, 1, 0}, {2, 3, 0}, {2, 3, 0}}},
        {{"chances_20000", {0, 10, 0, 0, 0}, ChancesModel(50'000'000, 150'000'000, 350'000'000)},
         12345u,
         {{0, 0, 4}, {1, 1, 4}, {0, 3, 6}, {1, 0, 4}}},
        {{"chances_10e9", {0, 5, 0, 0, 0}, ChancesModel(123'456'789, 400'000'000, 300'000'000)},
         12345u,
         {{0, 1, 4}, {0, 4, 0}, {2, 2, 0}, {1, 3, 0}}},
        {{"deck_60", {60, 7, 0, 0, 0}, DeckModel(4, 4, 10)}, 1700000000u, {{1, 0, 1}, {1, 0, 1}, {1, 1, 2}, {2, 0, 1}}},
        {{"deck_40000", {40000, 9000, 0, 0, 0}, DeckModel(10000, 10000, 10000)},
         99u,
         {{2283, 2213, 2241}, {2203, 2228, 2354}, {2237, 2217, 2298}}},
    };
    for (const TKnown& k : known) {
        SCOPED_TRACE(k.Case.Name);
        TTrials expected;
        expected.Tallies = k.Tallies;
        TDrawGenerator generator;
        generator.Seed(k.Seed);
        // The expected end state comes from the stride, not from the table: the trials together
        // must move the generator by stride times count, however many values were rejected on the
        // way. In deck_40000 the first 7232 of 9000 draws have more than 32768 cards left and take
        // two values, so the stride is 9000 + 7232 = 16232 and three trials move it by 48696.
        generator.Advance(TrialStride(k.Case.Settings, k.Case.Model) * k.Tallies.size());
        expected.State = generator.State();
        ExpectSame(ReferenceTrials(k.Seed, k.Case, k.Tallies.size()), expected);
    }
}

// The hits of trials and the state they leave, as counted from their tallies.
struct THits {
    std::int64_t Hits = 0;
    std::uint32_t State = 0;
};

// Judges each reference tally with IsModelHit, needs and exchanges included. This gives the
// counting functions, which return no tallies, a figure to be compared with.
THits HitsOf(const TModelCase& c, const TTrials& trials) {
    THits hits{0, trials.State};
    for (const TTrialTally& tally : trials.Tallies) {
        hits.Hits += IsModelHit(c.Settings, c.Model, tally) ? 1 : 0;
    }
    return hits;
}

// The counterpart of RunFromSeed for functions that return only a number of hits. The count has to
// run before the state is read, since it is the count that moves the generator.
template <typename TCount>
THits CountFromSeed(std::uint32_t seed, TCount count) {
    TDrawGenerator generator;
    generator.Seed(seed);
    THits hits;
    hits.Hits = count(generator);
    hits.State = generator.State();
    return hits;
}

// Both checks are EXPECTs, so a wrong count does not hide whether the state is wrong too.
void ExpectSame(const THits& actual, const THits& expected) {
    EXPECT_EQ(actual.Hits, expected.Hits);
    EXPECT_EQ(actual.State, expected.State);
}

class ModelTrialCase : public testing::TestWithParam<TModelCase> {};

// The reference runs once for each count and seed, and every other way is held to that result:
// trial by trial, as a batch, as a bare hit count, and the last two again on each supported path.
// A new entry point belongs in this loop, started from the same seed.
TEST_P(ModelTrialCase, FastTrialsMatchTheReference) {
    const TModelCase& c = GetParam();
    ASSERT_EQ(CheckModel(c.Model, c.Settings), TModelProblem::None);
    // None of these counts is a multiple of 8, so work done in groups of 8, 16 or a higher power
    // of two always leaves a partial group to finish.
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{70}, std::size_t{300}}) {
        for (const std::uint32_t seed : {0xFFFFFFFFu, 1700000000u}) {
            SCOPED_TRACE(testing::Message() << "count " << count << " seed " << seed);
            const TTrials expected = ReferenceTrials(seed, c, count);
            ExpectSame(RunFromSeed(
                           seed, count,
                           [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
                for (TTrialTally& tally : tallies) {
                    tally = RunModelTrial(generator, c.Settings, c.Model);
                }
                           }),
                       expected);
            ExpectSame(RunFromSeed(
                           seed, count,
                           [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
                RunModelTrials(generator, c.Settings, c.Model, tallies);
                           }),
                       expected);
            const THits expectedHits = HitsOf(c, expected);
            const auto trials = static_cast<std::int64_t>(count);
            ExpectSame(
                CountFromSeed(
                    seed,
                    [&](TDrawGenerator& generator) { return CountModelHits(generator, c.Settings, c.Model, trials); }),
                expectedHits);
            // The calls above name no path, so they cannot show that each one works. Here every
            // path this CPU supports is named in turn, for tallies and for hits.
            for (const TEnginePath path : SupportedEnginePaths()) {
                SCOPED_TRACE(EnginePathName(path));
                ExpectSame(RunFromSeed(
                               seed, count,
                               [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
                    RunModelTrialsOn(path, generator, c.Settings, c.Model, tallies);
                               }),
                           expected);
                ExpectSame(CountFromSeed(
                               seed,
                               [&](TDrawGenerator& generator) {
                    return CountModelHitsOn(path, generator, c.Settings, c.Model, trials);
                               }),
                           expectedHits);
            }
        }
    }
}

// The row's name becomes part of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Models, ModelTrialCase, testing::ValuesIn(ModelCases()),
                         [](const testing::TestParamInfo<TModelCase>& row) { return row.param.Name; });

// Past the steps a batch plans ahead, the deck loop works each draw's step
// out as it goes; a few trials, for the reference's loop is slow.
TEST(ModelTrial, LongDeckTrialsMatchTheReference) {
    // 66536 draws from 70000 cards leave 3464 in the deck, so the draws never run out of cards.
    // The first 37232 draws take two values and the rest one, so the trial also crosses the 2^15
    // boundary on its way.
    const TModelCase c{"deck_long", {70000, (1 << 16) + 1000, 1, 1, 1}, DeckModel(10000, 10000, 10000)};
    ASSERT_EQ(CheckModel(c.Model, c.Settings), TModelProblem::None);
    constexpr std::size_t Count = 3;
    const TTrials expected = ReferenceTrials(12345u, c, Count);
    for (const TEnginePath path : SupportedEnginePaths()) {
        SCOPED_TRACE(EnginePathName(path));
        ExpectSame(RunFromSeed(
                       12345u, Count,
                       [&](TDrawGenerator& generator, std::span<TTrialTally> tallies) {
            RunModelTrialsOn(path, generator, c.Settings, c.Model, tallies);
                       }),
                   expected);
    }
}

TEST(ModelTrial, PoolIsTodaysTrial) {
    const TTrialSettings settings{99, 250, 2, 2, 0};
    TDrawGenerator today;
    TDrawGenerator model;
    today.Seed(1700000000u);
    model.Seed(1700000000u);
    // Neither generator is seeded again between trials, so a difference in values read shows at
    // once in the state, and would carry into the next trial.
    for (int i = 0; i < 5; ++i) {
        const TTrialTally a = RunTrialReference(today, settings);
        const TTrialTally b = RunModelTrialReference(model, settings, TDrawModel{});
        EXPECT_TRUE(a.A == b.A && a.B == b.B && a.C == b.C);
        EXPECT_EQ(today.State(), model.State());
    }
    EXPECT_EQ(TrialStride(settings, TDrawModel{}), 250u);
}

TEST(ModelTrial, StrideAndDistinctTrials) {
    struct TCase {
        std::string Name;
        TTrialSettings Settings;
        TDrawModel Model;
        std::uint64_t Stride;
        std::int64_t Distinct;
    };
    // Outside the pool row, the distinct counts equal 2^31 divided by the largest power of two in
    // the stride. 1000 = 8 * 125 gives 2^28, 2000 gives 2^27, and an odd stride such as 7 keeps
    // all 2^31. The whole deck of 2^30 takes two values a draw except for its last 32768 draws, so
    // its stride is 2^31 - 2^15 = 2^15 * 65535, which leaves 2^16. With no draws the stride is 0
    // and every trial is the same one.
    const TCase cases[] = {
        {"pool", {99, 250, 2, 2, 0}, TDrawModel{}, 250, DistinctTrials(250)},
        {"chances one value", {0, 1000, 1, 0, 0}, ChancesModel(7'500'000, 0, 0), 1000, std::int64_t{1} << 28},
        {"chances two values", {0, 1000, 1, 0, 0}, ChancesModel(1, 0, 0), 2000, std::int64_t{1} << 27},
        {"deck 60", {60, 7, 1, 0, 0}, DeckModel(4, 0, 0), 7, std::int64_t{1} << 31},
        // Only the first draw has more than 2^15 cards left.
        {"deck 32769", {32769, 2, 1, 0, 0}, DeckModel(4, 0, 0), 3, std::int64_t{1} << 31},
        {"deck 2^30 whole",
         {MaxDeckSize, MaxDeckSize, 1, 0, 0},
         DeckModel(4, 0, 0),
         2 * std::uint64_t{MaxDeckSize} - 32768,
         std::int64_t{1} << 16},
        {"no draws", {60, 0, 1, 0, 0}, DeckModel(4, 0, 0), 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TrialStride(c.Settings, c.Model), c.Stride);
        EXPECT_EQ(DistinctModelTrials(c.Settings, c.Model), c.Distinct);
        // Among five trials there can be no more distinct ones than five, nor more than the model
        // has: the row without draws gives 1. A negative number of trials counts as none.
        EXPECT_EQ(DistinctModelTrialsAmong(c.Settings, c.Model, 5), std::min<std::int64_t>(5, c.Distinct));
        EXPECT_EQ(DistinctModelTrialsAmong(c.Settings, c.Model, -1), 0);
    }
}

TEST(ModelTrial, CycleLimitOnlyForThePlainPool) {
    EXPECT_TRUE(HasModelCycleLimit(TDrawModel{}));
    EXPECT_FALSE(HasModelCycleLimit(ChancesModel(7'500'000, 0, 0)));
    EXPECT_FALSE(HasModelCycleLimit(DeckModel(4, 0, 0)));
    // An exchange alone is enough to rule the limit out, even though the kind is still Pool.
    EXPECT_FALSE(HasModelCycleLimit(TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {100, 0}}));
    // For models without a limit, both lookups return an empty optional, not a number such as 0
    // that could be taken for a real limit.
    EXPECT_FALSE(ModelCycleLimit({60, 7, 1, 0, 0}, DeckModel(4, 0, 0), 1u).has_value());
    EXPECT_FALSE(ModelCycleLimitForSeed({0, 7, 1, 0, 0}, ChancesModel(7'500'000, 0, 0), 1u).has_value());
}

} // namespace
} // namespace corvanel
