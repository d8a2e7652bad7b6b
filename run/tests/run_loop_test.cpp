// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/run_loop.h"

#include "run/batch_runner.h"
#include "text/result_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>

namespace corvanel {
namespace {

// Checks that trials come out the same however they are made: by the free Tick, by TRunLoop one at
// a time, or by RunBatch over several threads. The loop works on the totals and generator each
// test hands it, so a test can read or preset them from outside. Start comes first, since it
// zeroes the totals and seeds the generator. Most comparisons go through a TRunText, which gathers
// a run's lines, summary, totals and final generator state. Other tests cover the count limit,
// block planning, stopping, and callbacks that throw.
constexpr TTrialSettings Initial{99, 250, 2, 2, 0};

TEST(Run, StartResetsTotalsAndReseeds) {
    // The totals start away from zero so that the checks after StartRun can tell a reset from
    // totals that were never touched.
    TRunTotals totals{17, 4};
    TDrawGenerator generator;
    StartRun(totals, generator, 1700000000u);
    EXPECT_EQ(totals.TrialCount, 0);
    EXPECT_EQ(totals.HitCount, 0);

    // The default settings' first five trials from this seed.
    const TTrialSettings settings{99, 250, 2, 2, 0};
    // Each row holds the counts of A, B and C in one trial. A hit needs every count to reach its
    // need, here 2, 2 and 0: {5, 3, 2} is a hit, {3, 1, 4} misses on B alone, and {1, 6, 0} misses
    // on A however many B it has.
    const TTrialTally expected[] = {{5, 3, 2}, {4, 3, 2}, {3, 1, 4}, {1, 1, 5}, {1, 6, 0}};
    const bool hits[] = {true, true, false, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto result = Tick(totals, generator, settings);
        // A fatal check, because the lines below dereference the optional.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->Tally.A, expected[i].A);
        EXPECT_EQ(result->Tally.B, expected[i].B);
        EXPECT_EQ(result->Tally.C, expected[i].C);
        EXPECT_EQ(result->Hit, hits[i]);
    }
    EXPECT_EQ(totals.TrialCount, 5);
    EXPECT_EQ(totals.HitCount, 2);

    // The same seed again: the same first trial, counted from 0.
    StartRun(totals, generator, 1700000000u);
    // The generator has already moved on by five trials here, so getting the first tally again
    // shows that StartRun sets its state rather than continuing from it.
    const auto again = Tick(totals, generator, settings);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->Tally.A, expected[0].A);
    EXPECT_EQ(again->Tally.B, expected[0].B);
    EXPECT_EQ(again->Tally.C, expected[0].C);
    EXPECT_EQ(totals.TrialCount, 1);
}

TEST(RunLoop, TicksShowTheTrialAndTheSummaryAfterIt) {
    TRunTotals totals{7, 3};
    TDrawGenerator generator;
    // Passes the test's own objects to the loop; the zero expected after Start shows that the loop
    // writes to this totals object and not to a private copy.
    TRunLoop loop(totals, generator);
    loop.Start(1700000000u);
    EXPECT_EQ(totals.TrialCount, 0);

    // The same trials made by hand.
    TRunTotals expectedTotals;
    TDrawGenerator expectedGenerator;
    StartRun(expectedTotals, expectedGenerator, 1700000000u);
    for (int i = 0; i < 20; ++i) {
        const std::optional<TTickOutput> output = loop.Tick(Initial);
        // Has to run before the summary comparison: it updates expectedTotals, and the loop's
        // summary already includes the trial just made. After the first tick both say one trial,
        // not zero.
        const std::optional<TTickResult> expected = Tick(expectedTotals, expectedGenerator, Initial);
        ASSERT_TRUE(output && expected);
        EXPECT_EQ(output->Hit, expected->Hit);
        EXPECT_EQ(output->Line, TrialLine(expected->Hit, expected->Tally));
        EXPECT_EQ(output->Summary, SummaryLine(expectedTotals.TrialCount, expectedTotals.HitCount));
    }
    // Equal lines could still hide extra draws at the end; equal states show that the loop drew
    // exactly as much as the trials made by hand.
    EXPECT_EQ(generator.State(), expectedGenerator.State());
    EXPECT_EQ(loop.Summary(), SummaryLine(20, expectedTotals.HitCount));
}

// At the largest count a run takes no more trials, tick by tick or in a
// batch: the last trials still count their hits, and a refused trial draws
// nothing. The summary at the limit uses the loop's decimal separator.
struct TRunLoopCase {
    const char* Name;
    TTrialSettings Settings;
    // Hits assumed among the first MaxTrialCount - 2 trials, so it may not exceed that number. The
    // two trials that still fit are added on top.
    std::int32_t HitsBefore;
    const char* Separator;
    const char* LastSummary;
};
// The first row needs 251 A and 251 B from 250 draws, so its hits stay at 7. Needs of zero are met
// by every trial, so the other rows gain two hits: MaxTrialCount - 3 becomes 2147483646, one short
// of the trial count, and the ratio must not round to 1.
const TRunLoopCase RunLoopRows[] = {
    {"NeverAHit", {99, 250, 251, 251, 0}, 7, ",", "総カウント=2147483647, 当たり=7, 割合=3,25962901267206E-9"},
    {"EveryTrialAHit", {99, 250, 0, 0, 0}, MaxTrialCount - 2, ".", "総カウント=2147483647, 当たり=2147483647, 割合=1"},
    {"AllButOneAHit",
     {99, 250, 0, 0, 0},
     MaxTrialCount - 3,
     ".",
     "総カウント=2147483647, 当たり=2147483646, 割合=0.999999999534339"},
    {"NoDraws", {99, 0, 0, 0, 0}, MaxTrialCount - 2, ".", "総カウント=2147483647, 当たり=2147483647, 割合=1"},
};

class RunLoopCases : public testing::TestWithParam<TRunLoopCase> {};

TEST_P(RunLoopCases, EndsAtTheCountLimit) {
    const TRunLoopCase& c = GetParam();
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.Name << (batch ? ", in a batch" : ", tick by tick"));
        TRunTotals totals;
        TDrawGenerator generator;
        TRunLoop loop(totals, generator);
        loop.SetDecimalSeparator(c.Separator);
        loop.Start(9u);
        // Set after Start, which would zero it again. It leaves room for exactly two trials
        // without making the two thousand million before them.
        totals = {MaxTrialCount - 2, c.HitsBefore};
        if (batch) {
            TBatchOptions options;
            options.Trials = 5;
            options.Threads = 2;
            // Five trials are asked for but two fit, so the batch shortens itself to the room left
            // and returns what it made.
            EXPECT_EQ(loop.RunBatch(c.Settings, options), 2);
        } else {
            ASSERT_TRUE(loop.Tick(c.Settings));
            const std::optional<TTickOutput> last = loop.Tick(c.Settings);
            ASSERT_TRUE(last);
            EXPECT_EQ(last->Summary, c.LastSummary);
        }
        EXPECT_TRUE(RunIsFull(totals));
        EXPECT_EQ(loop.Summary(), c.LastSummary);

        // Taken once the run is full, so that the refused tick and the refused batch are both
        // measured against the same state.
        const std::uint32_t state = generator.State();
        EXPECT_FALSE(loop.Tick(c.Settings));
        TBatchOptions more;
        more.Trials = 5;
        EXPECT_EQ(loop.RunBatch(c.Settings, more), 0);
        EXPECT_EQ(generator.State(), state);
        EXPECT_EQ(loop.Summary(), c.LastSummary);
    }
}

// The row's name becomes part of the test's name, so names must be unique within the table and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RunLoopCases, testing::ValuesIn(RunLoopRows),
                         [](const testing::TestParamInfo<TRunLoopCase>& row) { return std::string(row.param.Name); });

struct TRunText {
    std::string Lines;
    std::string Summary;
    TRunTotals Totals;
    std::uint32_t State = 0;
};

// A run of a fresh loop in `language` from `seed`, its trials made by
// `makeTrials`, which writes their lines.
template <typename TMakeTrials>
TRunText RecordedRun(std::uint32_t seed, TLanguage language, TMakeTrials makeTrials) {
    // Declared before the loop that uses them, so they outlive it; their final values are copied
    // into the result before all three go away.
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.SetLanguage(language);
    loop.Start(seed);
    TRunText run;
    makeTrials(loop, run.Lines);
    run.Summary = loop.Summary();
    run.Totals = totals;
    run.State = generator.State();
    return run;
}

TRunText TickedRun(std::uint32_t seed, const TTrialSettings& settings, std::int32_t trials,
                   TLanguage language = TLanguage::Japanese) {
    return RecordedRun(seed, language, [&](TRunLoop& loop, std::string& lines) {
        for (std::int32_t i = 0; i < trials; ++i) {
            const std::optional<TTickOutput> output = loop.Tick(settings);
            // A tick's line has no line break, while the batch's text brings its own, so one is
            // added here to make the two texts comparable. The output is used unchecked: trials
            // must stay within the count limit.
            lines += output->Line + "\n";
        }
    });
}

TRunText BatchRun(std::uint32_t seed, const TTrialSettings& settings, std::int32_t trials, unsigned threads,
                  TLanguage language = TLanguage::Japanese) {
    return RecordedRun(seed, language, [&](TRunLoop& loop, std::string& lines) {
        TBatchOptions options;
        options.Trials = trials;
        options.Threads = threads;
        // Appends blocks in the order they arrive, so a block written out of turn would make the
        // text differ from the ticks'. The string has no lock, so the calls must not overlap.
        options.WriteLines = [&](std::string_view written) { lines += written; };
        EXPECT_EQ(loop.RunBatch(settings, options), trials);
    });
}

void ExpectSameRun(const TRunText& actual, const TRunText& expected) {
    EXPECT_EQ(actual.Lines, expected.Lines);
    EXPECT_EQ(actual.Summary, expected.Summary);
    EXPECT_EQ(actual.Totals.TrialCount, expected.Totals.TrialCount);
    EXPECT_EQ(actual.Totals.HitCount, expected.Totals.HitCount);
    EXPECT_EQ(actual.State, expected.State);
}

struct TRunBatchCase {
    const char* Name;
    TTrialSettings Settings;
    std::int32_t Trials;
};
// The rows vary draws per trial and trial count to reach different ways of cutting the work. With
// zero or fewer draws every count is 0, so the needs alone decide: all zero is always a hit, a
// need of one A is always a miss. OneTrial leaves most of eight threads without work.
const TRunBatchCase RunBatchRows[] = {
    {"SeveralBlocksSideBySide", Initial, 3000},
    {"SeveralBlocksOfOneDraw", {99, 1, 0, 0, 0}, 70000},
    {"TrialsOneAtATime", {2, 5000, 2400, 0, 0}, 900},
    {"OnlyValue0IsA", {-1, 37, 0, 0, 1}, 500},
    {"NoDrawsEveryTrialAHit", {99, 0, 0, 0, 0}, 70000},
    {"NoDrawsEveryTrialAMiss", {99, -5, 1, 0, 0}, 10},
    {"OneTrial", Initial, 1},
};

class RunBatchCases : public testing::TestWithParam<TRunBatchCase> {};

TEST_P(RunBatchCases, SameAsTicksOnEveryThreadCount) {
    const TRunBatchCase& c = GetParam();
    // Made once by ticks and shared by all thread counts, so the batches are also held equal to
    // one another.
    const TRunText expected = TickedRun(1700000000u, c.Settings, c.Trials);
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message() << "nums " << c.Settings.DrawsPerTrial << " trials " << c.Trials << " threads "
                                        << threads);
        ExpectSameRun(BatchRun(1700000000u, c.Settings, c.Trials, threads), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RunBatchCases, testing::ValuesIn(RunBatchRows),
                         [](const testing::TestParamInfo<TRunBatchCase>& row) { return std::string(row.param.Name); });

// The words differ, nothing else: each English line is its Japanese line
// with the verdict swapped, on the ticks' path and both of the batch's.
TEST(RunBatch, EnglishLinesMirrorTheJapaneseOnes) {
    // Turns "総カウント=5, 当たり=2, 割合=0.4" into "Trials=5, Hits=2, Ratio=0.4". The colon or equals sign
    // in each pattern keeps the verdict 当たり: apart from the summary's 当たり=.
    const auto english = [](std::string text) {
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"当たり:", "Hit:"},
                                       {"はずれ:", "Miss:"},
                                       {"総カウント=", "Trials="},
                                       {", 当たり=", ", Hits="},
                                       {", 割合=", ", Ratio="}}) {
            for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
                text.replace(at, from.size(), to);
            }
        }
        return text;
    };
    for (const TTrialSettings& settings : {Initial, TTrialSettings{99, 0, 0, 0, 0}}) {
        const TRunText japanese = TickedRun(42u, settings, 300);
        // The copy keeps the Japanese run's totals and generator state, so the English runs must
        // match those as well as the translated text.
        TRunText expected = japanese;
        expected.Lines = english(japanese.Lines);
        expected.Summary = english(japanese.Summary);
        // Guards against an empty test: if no word were replaced, a loop that ignored the language
        // would pass the comparisons below.
        ASSERT_NE(expected.Lines, japanese.Lines);
        ExpectSameRun(TickedRun(42u, settings, 300, TLanguage::English), expected);
        ExpectSameRun(BatchRun(42u, settings, 300, 2, TLanguage::English), expected);
    }
}

// Memory stays flat in the thread count: more threads cut smaller blocks.
TEST(RunBatch, BlocksInFlightShareOneBudgetOnEveryThreadCount) {
    const TTrialSettings cases[] = {Initial, {99, 1, 0, 0, 0}, {2, 1 << 20, 1, 0, 0}, {99, 0, 0, 0, 0}};
    for (const TTrialSettings& settings : cases) {
        for (const bool lines : {false, true}) {
            for (const unsigned threads : {1u, 2u, 3u, 64u, 256u}) {
                SCOPED_TRACE(testing::Message()
                             << "nums " << settings.DrawsPerTrial << " lines " << lines << " threads " << threads);
                // Only plans the blocks and makes no trials, which is why the largest count and
                // 256 threads are affordable here.
                const TBlockPlan plan = PlanTrialBlocks(settings, MaxTrialCount, threads, lines);
                EXPECT_LE(plan.Slots * plan.BlockBytes, MaxBytesInFlight);
                EXPECT_EQ(plan.Workers, std::min<std::int64_t>(threads, plan.BlockCount));
                // At least one slot remains when every worker holds one. With 256 workers that
                // means 257 slots or more, which the budget check above must still fit.
                EXPECT_GT(plan.Slots, plan.Workers);
            }
        }
    }
    // Two threads keep the blocks they had: a few milliseconds of work each.
    EXPECT_EQ(PlanTrialBlocks(Initial, MaxTrialCount, 2, true).BlockTrials, 16384);
}

TEST(RunBatch, CountsWithoutLinesUpToTheCountLimit) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(9u);
    TBatchOptions options;
    options.Trials = 1000;
    EXPECT_EQ(loop.RunBatch(Initial, options), 1000);
    EXPECT_EQ(loop.Summary(), TickedRun(9u, Initial, 1000).Summary);

    // A run of trials from none up to the count limit.
    loop.Start(9u);
    // The second Start has emptied the totals, so the whole range fits; without it the earlier
    // 1000 trials would cut the batch short. Zero draws per trial keep so long a run quick.
    options.Trials = MaxTrialCount;
    options.Threads = 2;
    EXPECT_EQ(loop.RunBatch({99, 0, 0, 0, 0}, options), MaxTrialCount);
    EXPECT_EQ(loop.Summary(), "総カウント=2147483647, 当たり=2147483647, 割合=1");
}

TEST(RunBatch, AStopKeepsTheTrialsWrittenSoFar) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(77u);
    // Atomic because it is set from a callback while the batch is running. The options hold only
    // its address, so it must outlive both RunBatch calls.
    std::atomic<bool> stop = false;
    std::string lines;
    TBatchOptions options;
    options.Trials = 100000;
    options.Threads = 2;
    options.Stop = &stop;
    options.WriteLines = [&](std::string_view block) { lines += block; };
    options.Progress = [&](std::int64_t done) {
        if (done >= 20000) {
            stop = true;
        }
    };
    const std::int32_t made = loop.RunBatch(Initial, options);
    EXPECT_GE(made, 20000);
    EXPECT_LT(made, 100000);
    // Where the stop takes effect depends on thread timing, so the reference run is made
    // afterwards with exactly the number of trials the batch reported.
    ExpectSameRun({lines, loop.Summary(), totals, generator.State()}, TickedRun(77u, Initial, made));

    options.Progress = nullptr;
    EXPECT_EQ(loop.RunBatch(Initial, options), 0); // still stopped: nothing drawn, nothing counted
    EXPECT_EQ(totals.TrialCount, made);
}

// A callback that throws ends the batch: the exception reaches the caller
// after the worker threads are joined (a thread left running would end the
// program), no callback comes after it, and nothing is counted or drawn.
TEST(RunBatch, AThrowingCallbackReachesTheCallerWithNothingCounted) {
    // A type of its own, so that EXPECT_THROW accepts only the callback's exception and not some
    // other runtime_error from the batch.
    struct TWriteFailed : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    for (const bool inProgress : {false, true}) {
        SCOPED_TRACE(inProgress ? "Progress throws" : "WriteLines throws");
        TRunTotals totals;
        TDrawGenerator generator;
        TRunLoop loop(totals, generator);
        loop.Start(3u);
        // One trial beforehand makes the totals and state differ from a fresh start, so keeping
        // them can be told from resetting them.
        ASSERT_TRUE(loop.Tick(Initial));
        const TRunTotals before = totals;
        const std::uint32_t state = generator.State();

        int calls = 0;
        const auto failThird = [&calls] {
            // Failing on the third call lets two callbacks succeed first, so the test also shows
            // that trials already reported are not counted when the batch fails.
            if (++calls == 3) {
                throw TWriteFailed("no room left");
            }
        };
        TBatchOptions options;
        options.Trials = 200000;
        options.Threads = 4;
        if (inProgress) {
            options.Progress = [&](std::int64_t) { failThird(); };
        } else {
            options.WriteLines = [&](std::string_view) { failThird(); };
        }
        EXPECT_THROW(loop.RunBatch(Initial, options), TWriteFailed);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(totals.TrialCount, before.TrialCount);
        EXPECT_EQ(totals.HitCount, before.HitCount);
        EXPECT_EQ(generator.State(), state);

        // The run goes on from where it stood, as if the batch had not been.
        options.WriteLines = nullptr;
        options.Progress = nullptr;
        // The one tick before the failed batch plus these 999 make 1000, so the summary must equal
        // that of 1000 ticks from the same seed.
        options.Trials = 999;
        EXPECT_EQ(loop.RunBatch(Initial, options), 999);
        EXPECT_EQ(loop.Summary(), TickedRun(3u, Initial, 1000).Summary);
    }
}

} // namespace
} // namespace corvanel
