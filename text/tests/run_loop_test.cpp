// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/run_loop.h"

#include "text/result_lines.h"

#include <gtest/gtest.h>

namespace corvanel {
namespace {

// Runs TRunLoop without a window and checks its output against the same trials made by calling
// StartRun and Tick directly. The loop works on the caller's totals and generator, so the tests
// can read and set them between ticks. One test compares a run step by step; the other jumps to
// the end of the count.
constexpr TTrialSettings Initial{99, 250, 2, 2, 0};

TEST(RunLoop, TicksShowTheTrialAndTheSummaryAfterIt) {
    TRunTotals totals{7, 3};
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.Start(1700000000u);
    // The leftover count of 7 must be gone once a run starts.
    EXPECT_EQ(totals.TrialCount, 0);

    // The same trials made by hand.
    TRunTotals expectedTotals;
    TDrawGenerator expectedGenerator;
    StartRun(expectedTotals, expectedGenerator, 1700000000u);
    for (int i = 0; i < 20; ++i) {
        const std::optional<TTickOutput> output = loop.Tick(Initial);
        const std::optional<TTickResult> expected = Tick(expectedTotals, expectedGenerator, Initial);
        ASSERT_TRUE(output && expected);
        EXPECT_EQ(output->Hit, expected->Hit);
        EXPECT_EQ(output->Line, TrialLine(expected->Hit, expected->Tally));
        EXPECT_EQ(output->Summary, SummaryLine(expectedTotals.TrialCount, expectedTotals.HitCount));
    }
    // Equal states mean the loop drew exactly as many numbers as the trials made by hand.
    EXPECT_EQ(generator.State(), expectedGenerator.State());
    EXPECT_EQ(loop.Summary(), SummaryLine(20, expectedTotals.HitCount));
}

TEST(RunLoop, SummaryUsesTheSeparatorAndAFullRunEnds) {
    TRunTotals totals;
    TDrawGenerator generator;
    TRunLoop loop(totals, generator);
    loop.SetDecimalSeparator(",");
    loop.Start(5u);
    // Set after Start, which clears the totals. Two more hits bring 2147483645 trials and 1 hit to
    // 2147483647 and 3.
    totals = {MaxTrialCount - 2, 1};
    // With no draws and nothing needed, every trial is a hit.
    const TTrialSettings alwaysHit{99, 0, 0, 0, 0};
    ASSERT_TRUE(loop.Tick(alwaysHit));
    const std::optional<TTickOutput> last = loop.Tick(alwaysHit);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Summary, "総カウント=2147483647, 当たり=3, 割合=1,39698386257374E-9");
    const std::uint32_t state = generator.State();
    // With the count full, Tick returns nothing and leaves the generator untouched, though these
    // settings ask for 250 draws.
    EXPECT_FALSE(loop.Tick({99, 250, 0, 0, 0}));
    EXPECT_EQ(generator.State(), state);
}

} // namespace
} // namespace corvanel
