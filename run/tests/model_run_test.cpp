// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/run_loop.h"

#include "core/model_trial.h"
#include "run/batch_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>

namespace corvanel {
namespace {

// Checks that batches of modelled trials reproduce single ticks exactly, and that their hit ratio
// approaches the probability worked out by summation. RecordedRun seeds a fresh loop, lets a
// callback drive it and records the outcome; TickedRun and BatchRun supply the two ways of
// driving, and ExpectSameRun compares them. The second half computes exact probabilities with
// Exact, checks those sums against known values first, then holds million-trial batches to them.
TDrawModel PoolWithExchange(std::int32_t every, std::int32_t progress) {
    // A default model is the plain pool, so setting the exchange alone leaves the drawing as it
    // was.
    TDrawModel model;
    model.Exchange = {every, progress};
    return model;
}

struct TRunText {
    std::string Lines;
    std::string Summary;
    TRunTotals Totals;
    std::uint32_t State = 0;
};

// The summary, totals and state are read after make returns, so they describe the finished run.
// Totals and generator are local to each call, so two recordings with one seed start alike and
// share nothing.
template <typename TMake>
TRunText RecordedRun(std::uint32_t seed, TMake make) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(seed);
    TRunText run;
    make(loop, run.Lines);
    run.Summary = loop.Summary();
    run.Totals = totals;
    run.State = generator.State();
    return run;
}

// Appends the newline that WriteLines text already carries, so both kinds of run can be compared
// as strings. Tick's result is used unchecked, so trials must stay within what a fresh run has
// room for.
TRunText TickedRun(std::uint32_t seed, const TTrialSettings& settings, const TDrawModel& model, std::int32_t trials) {
    return RecordedRun(seed, [&](TRunLoop& loop, std::string& lines) {
        for (std::int32_t i = 0; i < trials; ++i) {
            lines += loop.Tick(settings, model)->Line + "\n";
        }
    });
}

TRunText BatchRun(std::uint32_t seed, const TTrialSettings& settings, const TDrawModel& model, std::int32_t trials,
                  unsigned threads, bool withLines = true) {
    return RecordedRun(seed, [&](TRunLoop& loop, std::string& lines) {
        TBatchOptions options;
        options.Trials = trials;
        options.Threads = threads;
        // Leaving WriteLines empty makes the batch count without producing text, and the recorded
        // Lines then stay empty.
        if (withLines) {
            options.WriteLines = [&](std::string_view written) { lines += written; };
        }
        EXPECT_EQ(loop.RunBatch(settings, model, options), trials);
    });
}

void ExpectSameRun(const TRunText& actual, const TRunText& expected) {
    EXPECT_EQ(actual.Lines, expected.Lines);
    EXPECT_EQ(actual.Summary, expected.Summary);
    EXPECT_EQ(actual.Totals.TrialCount, expected.Totals.TrialCount);
    EXPECT_EQ(actual.Totals.HitCount, expected.Totals.HitCount);
    // Equal states show that the batch moved the generator to where the ticks left it, so a run
    // could go on from either.
    EXPECT_EQ(actual.State, expected.State);
}

struct TModelRun {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
};

// A batch cut into blocks gives the lines of one tick after another, on any
// thread count.
TEST(ModelRunBatch, SameAsTicksOnEveryThreadCount) {
    const TModelRun runs[] = {
        {"chances", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0)},
        {"chances with an exchange", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0})},
        {"chances two values", {0, 20, 3, 1, 0}, ChancesModel(123'456'789, 50'000'000, 0)},
        {"deck 60", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10)},
        {"deck past 2^15", {33000, 300, 1, 1, 1}, DeckModel(8000, 8000, 8000)},
        {"pool with an exchange", {99, 250, 3, 3, 1}, PoolWithExchange(100, 30)},
        {"no draws", {60, 0, 0, 0, 0}, DeckModel(4, 4, 4)},
    };
    for (const TModelRun& run : runs) {
        // At least three blocks of the largest kind.
        const TBlockPlan plan = PlanTrialBlocks(run.Settings, run.Model, MaxTrialCount, 1, true);
        // Five trials past three such blocks, so that a batch cut this way ends in a partial one:
        // 1000 trials a block would give 3005. The cap bounds the ticking when blocks are large.
        const auto trials = static_cast<std::int32_t>(std::min<std::int64_t>(3 * plan.BlockTrials + 5, 40000));
        const TRunText expected = TickedRun(1700000000u, run.Settings, run.Model, trials);
        // Without lines only the hits are counted, in blocks of their own size.
        TRunText counted = expected;
        // Only the text goes; summary, totals and generator state must still match the ticked run.
        counted.Lines.clear();
        for (const unsigned threads : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(testing::Message() << run.Name << ", " << threads << " threads");
            ExpectSameRun(BatchRun(1700000000u, run.Settings, run.Model, trials, threads), expected);
            ExpectSameRun(BatchRun(1700000000u, run.Settings, run.Model, trials, threads, false), counted);
        }
    }
}

// Compares three routes to the same run: the overload without a model, the overload given a
// default model, and single ticks.
TEST(ModelRunBatch, PlainPoolIsTodaysRun) {
    const TTrialSettings settings{99, 250, 2, 2, 0};
    const TRunText today = RecordedRun(1700000000u, [&](TRunLoop& loop, std::string& lines) {
        TBatchOptions options;
        options.Trials = 3000;
        options.Threads = 2;
        options.WriteLines = [&](std::string_view written) { lines += written; };
        loop.RunBatch(settings, options);
    });
    ExpectSameRun(BatchRun(1700000000u, settings, TDrawModel{}, 3000, 2), today);
    ExpectSameRun(TickedRun(1700000000u, settings, TDrawModel{}, 3000), today);

    // An exchange changes the verdicts only: the same tallies, more hits.
    const TRunText exchanged = BatchRun(1700000000u, settings, PoolWithExchange(100, 0), 3000, 2);
    // The exchange takes no draws of its own, so the generator ends at the same state. With 250
    // draws and an exchange every 100, two missing cards are covered, so one A and one B now pass
    // a need of two each.
    EXPECT_EQ(exchanged.State, today.State);
    EXPECT_GT(exchanged.Totals.HitCount, today.Totals.HitCount);
}

TEST(ModelRunBatch, RefusesAModelThatDoesNotFit) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(1u);
    // A deck combined with an exchange is one misfit; drawing 61 cards from a deck of 60, further
    // down, is the other.
    TDrawModel deckWithExchange = DeckModel(4, 0, 0);
    deckWithExchange.Exchange = {10, 0};
    const TTrialSettings deck60{60, 7, 1, 0, 0};
    TBatchOptions options;
    options.Trials = 10;
    EXPECT_THROW(loop.RunBatch(deck60, deckWithExchange, options), std::invalid_argument);
    EXPECT_THROW(loop.Tick(deck60, deckWithExchange), std::invalid_argument);
    EXPECT_THROW(loop.Tick({60, 61, 1, 0, 0}, DeckModel(4, 0, 0)), std::invalid_argument);
    // The model is checked before anything is drawn or counted, so the refused calls leave the
    // totals untouched.
    EXPECT_EQ(totals.TrialCount, 0);
}

TEST(ModelRunBatch, StopBeforeTheFirstBlockMakesNoTrial) {
    const std::atomic<bool> stop{true};
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(7u);
    const std::uint32_t start = generator.State();
    TBatchOptions options;
    options.Trials = 100000;
    options.Threads = 2;
    options.Stop = &stop;
    // A deck asks for no cycle table, so RunBatch meets the stop right away and returns before it
    // advances the generator.
    EXPECT_EQ(loop.RunBatch({60, 7, 1, 0, 0}, DeckModel(4, 0, 0), options), 0);
    EXPECT_EQ(generator.State(), start);
}

// ---- Convergence to the exact value, worked out here by plain summation. ----

double LogChoose(std::int32_t n, std::int32_t k) {
    // lgamma(n + 1) is the logarithm of n!. Working in logarithms keeps large factorials within
    // range, since a double overflows past 170!. Callers must keep k between 0 and n.
    return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0);
}

// The hit test of a trial with counts i, j, k: every need met, or the unmet
// ones covered by the exchanges.
bool Hits(const TTrialSettings& settings, const TExchange& exchange, std::int32_t i, std::int32_t j, std::int32_t k) {
    // Each need is clamped on its own, so a surplus of one card never makes up for a lack of
    // another: needs 2, 2, 0 with counts 5, 1, 0 leave 1 unmet.
    const std::int64_t unmet =
        std::max(0, settings.NeedA - i) + std::max(0, settings.NeedB - j) + std::max(0, settings.NeedC - k);
    // Whole exchanges only: 250 draws with progress 30 and one every 100 give 280 / 100 = 2, while
    // progress 50 would give 3. Every at 0 means no exchanges and also avoids dividing by zero.
    const std::int64_t exchanges =
        exchange.Every > 0 ? (std::int64_t{settings.DrawsPerTrial} + exchange.Progress) / exchange.Every : 0;
    return unmet <= exchanges;
}

// Multinomial: n draws with replacement.
double ExactChances(const TTrialSettings& settings, const TDrawModel& model) {
    const std::int32_t n = settings.DrawsPerTrial;
    const double p[3] = {model.Chances[0].Value(), model.Chances[1].Value(), model.Chances[2].Value()};
    const double other = 1.0 - p[0] - p[1] - p[2];
    // A zero count contributes a factor of 1. Without this case, a chance of 0 would give 0 times
    // minus infinity, which is NaN and would spoil the whole sum.
    const auto term = [](std::int32_t count, double chance) { return count == 0 ? 0.0 : count * std::log(chance); };
    double sum = 0;
    // A card with no chance is held at count 0, so the logarithm of its zero chance is never
    // taken.
    for (std::int32_t i = 0; i <= (p[0] > 0 ? n : 0); ++i) {
        for (std::int32_t j = 0; j <= (p[1] > 0 ? n - i : 0); ++j) {
            for (std::int32_t k = 0; k <= (p[2] > 0 ? n - i - j : 0); ++k) {
                const std::int32_t rest = n - i - j - k;
                // When the three chances leave nothing over, an outcome with other cards is
                // impossible, and its logarithm must not be taken.
                if (!Hits(settings, model.Exchange, i, j, k) || (rest > 0 && other <= 0)) {
                    continue;
                }
                // The logarithm of n! / (i! j! k! rest!) times each chance raised to its count;
                // exp is applied only to the total, which is that of a probability.
                sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(j + 1.0) -
                                std::lgamma(k + 1.0) - std::lgamma(rest + 1.0) + term(i, p[0]) + term(j, p[1]) +
                                term(k, p[2]) + term(rest, other));
            }
        }
    }
    return sum;
}

// Multivariate hypergeometric: n cards of a deck without replacement.
double ExactDeck(const TTrialSettings& settings, const TDrawModel& model) {
    const std::int32_t deck = settings.PoolSize;
    const std::int32_t n = settings.DrawsPerTrial;
    const auto& copies = model.Copies;
    const std::int32_t others = deck - copies[0] - copies[1] - copies[2];
    double sum = 0;
    for (std::int32_t i = 0; i <= std::min(copies[0], n); ++i) {
        for (std::int32_t j = 0; j <= std::min(copies[1], n - i); ++j) {
            for (std::int32_t k = 0; k <= std::min(copies[2], n - i - j); ++k) {
                const std::int32_t rest = n - i - j - k;
                // Skips hands that need more other cards than the deck has, which would also break
                // LogChoose's range. A deck of 10 with copies 4, 4, 0 has 2 others, so a hand of 5
                // cannot consist of others alone.
                if (rest > others || !Hits(settings, model.Exchange, i, j, k)) {
                    continue;
                }
                // Ways to pick each group's cards, multiplied together and divided by all hands of
                // n cards, in logarithms.
                sum += std::exp(LogChoose(copies[0], i) + LogChoose(copies[1], j) + LogChoose(copies[2], k) +
                                LogChoose(others, rest) - LogChoose(deck, n));
            }
        }
    }
    return sum;
}

double Exact(const TTrialSettings& settings, const TDrawModel& model) {
    // Every kind but Deck goes to the chances sum, so a pool model must not be passed here.
    return model.Kind == TDrawModelKind::Deck ? ExactDeck(settings, model) : ExactChances(settings, model);
}

// The summations against published checks, so the figures below rest on them.
TEST(ModelRunConvergence, SummationsMatchTheKnownValues) {
    EXPECT_NEAR(Exact({0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0})), 0.2061087, 5e-8);
    EXPECT_NEAR(Exact({0, 1000, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0)), 0.7546854, 5e-8);
    // This one can be checked by hand: 1 - C(56,7) / C(60,7), the chance of at least one of 4
    // copies in 7 cards. The tolerance is half a unit in the seventh decimal.
    EXPECT_NEAR(Exact({60, 7, 1, 0, 0}, DeckModel(4, 0, 0)), 0.3994996, 5e-8);
    EXPECT_NEAR(Exact({60, 7, 1, 1, 1}, DeckModel(4, 4, 10)), 0.0941032, 5e-8);
    EXPECT_NEAR(Exact({40, 5, 1, 0, 0}, DeckModel(4, 0, 0)), 0.4270708, 5e-8);
}

// 10^6 trials of each model land within 5 standard errors of the exact value.
TEST(ModelRunConvergence, ShareOfAMillionTrialsIsNearTheExactValue) {
    const TModelRun runs[] = {
        {"chances with an exchange", {0, 400, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0})},
        {"chances two values", {0, 20, 3, 1, 0}, ChancesModel(123'456'789, 50'000'000, 0)},
        {"chances three cards", {0, 60, 2, 1, 1}, ChancesModel(50'000'000, 20'000'000, 7'500'000)},
        {"deck 60", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10)},
        {"deck 40", {40, 5, 1, 0, 0}, DeckModel(4, 0, 0)},
    };
    constexpr std::int32_t Trials = 1'000'000;
    for (const TModelRun& run : runs) {
        SCOPED_TRACE(run.Name);
        const double exact = Exact(run.Settings, run.Model);
        TRunTotals totals;
        TDrawGenerator generator;
        TRunLoop loop(totals, generator);
        // A fixed seed makes the outcome repeatable: a model passes or fails the same way on each
        // run.
        loop.Start(20261218u);
        TBatchOptions options;
        options.Trials = Trials;
        options.Threads = 2;
        ASSERT_EQ(loop.RunBatch(run.Settings, run.Model, options), Trials);
        const double share = static_cast<double>(totals.HitCount) / Trials;
        // The spread of a ratio of independent yes-or-no trials. For the 40-card deck, 0.4271 over
        // 10^6 trials gives about 0.0005, so the share may be off by about 0.0025.
        const double standardError = std::sqrt(exact * (1 - exact) / Trials);
        EXPECT_NEAR(share, exact, 5 * standardError) << "exact " << exact;
    }
}

} // namespace
} // namespace corvanel
