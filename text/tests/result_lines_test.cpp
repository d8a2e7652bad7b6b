// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "text/result_lines.h"

#include <gtest/gtest.h>

namespace corvanel {
namespace {

// Pins the exact text of the two kinds of line a run shows, byte for byte, because the spacing is
// uneven on purpose: a space follows the first comma of a trial line but not the second. Trial
// lines are checked directly, summary lines mostly through a table of rows fed to one
// parameterized test. The last test repeats both in English and checks that passing Japanese gives
// the same text as passing no language.
TEST(TrialLine, VerdictAndCountsWithTheirOwnSpacing) {
    EXPECT_EQ(TrialLine(true, {3, 2, 0}), "当たり:A=3, B=2,C=0");
    EXPECT_EQ(TrialLine(false, {1, 4, 2}), "はずれ:A=1, B=4,C=2");
    EXPECT_EQ(TrialLine(true, {}), "当たり:A=0, B=0,C=0");
    EXPECT_EQ(TrialLine(false, {INT32_MAX, 0, 12}), "はずれ:A=2147483647, B=0,C=12");
    // The longest line there can be still fits the room a writer gives it.
    EXPECT_EQ(TrialLine(false, {INT32_MIN, INT32_MIN, INT32_MIN}), "はずれ:A=-2147483648, B=-2147483648,C=-2147483648");
}

// The name becomes the test's suffix, so it must be unique among the rows and hold only letters,
// digits and underscores.
struct TSummaryLineCase {
    const char* name;
    std::int32_t trials, hits;
    std::string_view text;
};
// The ratio keeps at most 15 significant digits without trailing zeros: 2/3 rounds up to end in 7,
// and 1/1 is a bare 1. In the last row, rounding to 9 digits would already give 1.
const TSummaryLineCase SummaryLineRows[] = {
    {"AQuarter", 4, 1, "総カウント=4, 当たり=1, 割合=0.25"},
    {"TwoThirds", 3, 2, "総カウント=3, 当たり=2, 割合=0.666666666666667"},
    {"AllHits", 1, 1, "総カウント=1, 当たり=1, 割合=1"},
    {"NoHit", 1, 0, "総カウント=1, 当たり=0, 割合=0"},
    {"SmallRatio", 30000, 1, "総カウント=30000, 当たり=1, 割合=3.33333333333333E-5"},
    {"MostTrials", INT32_MAX, INT32_MAX - 1, "総カウント=2147483647, 当たり=2147483646, 割合=0.999999999534339"},
};

class SummaryLineCases : public testing::TestWithParam<TSummaryLineCase> {};

TEST_P(SummaryLineCases, CountsAndRatio) {
    const TSummaryLineCase& c = GetParam();
    EXPECT_EQ(SummaryLine(c.trials, c.hits), c.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, SummaryLineCases, testing::ValuesIn(SummaryLineRows),
                         [](const testing::TestParamInfo<TSummaryLineCase>& row) {
    return std::string(row.param.name);
});

// The separator goes only into the ratio; the commas between the fields stay.
TEST(SummaryLine, LocaleSeparator) {
    EXPECT_EQ(SummaryLine(4, 1, ","), "総カウント=4, 当たり=1, 割合=0,25");
}

// English keeps the Japanese lines' punctuation and spacing; only the words change.
TEST(ResultLines, EnglishWordsInTheSameShape) {
    const TLanguage english = TLanguage::English;
    EXPECT_EQ(TrialLine(true, {3, 2, 0}, english), "Hit:A=3, B=2,C=0");
    EXPECT_EQ(TrialLine(false, {1, 4, 2}, english), "Miss:A=1, B=4,C=2");
    EXPECT_EQ(TrialLine(false, {INT32_MIN, INT32_MIN, INT32_MIN}, english),
              "Miss:A=-2147483648, B=-2147483648,C=-2147483648");
    EXPECT_EQ(TrialLine(true, {3, 2, 0}, TLanguage::Japanese), TrialLine(true, {3, 2, 0}));
    EXPECT_EQ(SummaryLine(4, 1, ".", english), "Trials=4, Hits=1, Ratio=0.25");
    // A ratio of 0 has no decimal part, so the comma separator does not appear.
    EXPECT_EQ(SummaryLine(1, 0, ",", english), "Trials=1, Hits=0, Ratio=0");
    EXPECT_EQ(SummaryLine(30000, 1, ",", english), "Trials=30000, Hits=1, Ratio=3,33333333333333E-5");
    EXPECT_EQ(SummaryLine(3, 2, ".", TLanguage::Japanese), SummaryLine(3, 2));
}

} // namespace
} // namespace corvanel
