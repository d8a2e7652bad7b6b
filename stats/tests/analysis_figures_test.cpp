// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/analysis_figures.h"

#include "stats/interval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace corvanel {
namespace {

using TKind = TDeviation::TKind;
// 2^31 - 1 trials, where a single miss moves the ratio by less than 5e-10.
constexpr std::int64_t Most = 2147483647;
// The errors field is not read for Unresolved and Impossible rows, which put 0 there.
struct TDeviationFromExactCase {
    const char* name;
    double ratio;
    std::int64_t trials;
    double exact;
    TSureness sureness;
    TKind kind;
    double errors; // Measured: the distance; Beyond: the side
};
// In Inside the standard error is sqrt(0.5 * 0.5 / 100) = 0.05, so a gap of 0.1 is 2 errors. With
// 1000000 trials it shrinks to 0.0005 and the same gap is 200 errors, reported as a side instead
// of a distance. A computed 1.0 that is not Sure may be a rounded value, so with very many trials
// the expected kind is Unresolved; with 10 trials it is still Measured.
const TDeviationFromExactCase DeviationFromExactRows[] = {
    {"Inside", 0.6, 100, 0.5, TSureness::Neither, TKind::Measured, 2.0},
    {"FarAbove", 0.6, 1000000, 0.5, TSureness::Neither, TKind::Beyond, 1},
    {"ADoubleShortOf1RatioLower", 0.99, 100, 0.99999999999999989, TSureness::Neither, TKind::Beyond, -1},
    {"Computed1Ratio1FewTrials", 1.0, 10, 1.0, TSureness::Neither, TKind::Measured, 0},
    {"Computed1Ratio1ManyTrials", 1.0, Most, 1.0, TSureness::Neither, TKind::Unresolved, 0},
    {"Computed1OneMissInMany", 1.0 - 1.0 / double(Most), Most, 1.0, TSureness::Neither, TKind::Unresolved, 0},
    {"Computed0AHit", 0.001, 1000, 0.0, TSureness::Neither, TKind::Beyond, 1},
    {"Computed0NoHit", 0.0, 1000, 0.0, TSureness::Neither, TKind::Measured, 0},
    {"ImpossibleAHit", 0.001, 1000, 0.0, TSureness::Impossible, TKind::Impossible, 0},
    {"SureAllHits", 1.0, 1000, 1.0, TSureness::Sure, TKind::Measured, 0},
};

class DeviationFromExactCases : public testing::TestWithParam<TDeviationFromExactCase> {};

TEST_P(DeviationFromExactCases, MeasuredWhereItCanBeAndSaidWhereItCannot) {
    const TDeviationFromExactCase& c = GetParam();
    const std::optional<TDeviation> deviation = DeviationFromExact(c.ratio, c.trials, c.exact, c.sureness);
    // Stops the test here on an empty result, since the lines below dereference it.
    ASSERT_TRUE(deviation.has_value()) << c.name;
    EXPECT_EQ(deviation->Kind, c.kind) << c.name;
    if (c.kind == TKind::Measured) {
        EXPECT_NEAR(deviation->Errors, c.errors, 1e-9) << c.name;
    }
    if (c.kind == TKind::Beyond) {
        EXPECT_EQ(deviation->Side, int(c.errors)) << c.name;
    }
    // With zero trials there is no ratio to compare, so every row must give an empty result,
    // whatever its sureness.
    EXPECT_FALSE(DeviationFromExact(c.ratio, 0, c.exact, c.sureness)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviationFromExactCases, testing::ValuesIn(DeviationFromExactRows),
                         [](const testing::TestParamInfo<TDeviationFromExactCase>& row) {
    // GoogleTest accepts only ASCII letters, digits and underscores in these names and needs them
    // unique within the suite, which binds the name field of each new row.
    return std::string(row.param.name);
});

struct THitSurenessCase {
    const char* name;
    TTrialSettings settings;
    TSureness sureness;
};
// The needs are judged together as well as singly: 2 A and 2 B each fit in 3 draws, but their sum
// of 4 does not, while 4 draws leave it open. A need of zero or less is met by any trial. With a
// pool of 0 every draw is A, so 250 draws surely give 250 A and can never give 251.
const THitSurenessCase HitSurenessRows[] = {
    {"DefaultQuestion", {99, 250, 2, 2, 0}, TSureness::Neither},
    {"NoNeeds", {99, 250, 0, 0, 0}, TSureness::Sure},
    {"NegativeNeeds", {99, 250, -3, 0, -1}, TSureness::Sure},
    {"EveryDrawIsAEnoughDraws", {0, 250, 250, 0, 0}, TSureness::Sure},
    {"EveryDrawIsATooFewDraws", {0, 250, 251, 0, 0}, TSureness::Impossible},
    {"NoDrawsOneNeeded", {99, 0, 1, 0, 0}, TSureness::Impossible},
    {"NeedsBeyondTheDraws", {99, 3, 2, 2, 0}, TSureness::Impossible},
    {"NeedsJustFitTheDraws", {99, 4, 2, 2, 0}, TSureness::Neither},
    // A pool of 200000 wraps: only A comes up, never B.
    {"ACardThatNeverComesUp", {200000, 250, 0, 1, 0}, TSureness::Impossible},
};

class HitSurenessCases : public testing::TestWithParam<THitSurenessCase> {};

TEST_P(HitSurenessCases, FromTheSettingsAloneAndAsComputed) {
    const THitSurenessCase& c = GetParam();
    const TExactFigures figures = ComputeExactFigures(c.settings);
    EXPECT_EQ(figures.Sureness, c.sureness) << c.name;
    // Where it is sure or impossible, the computed value agrees.
    if (c.sureness == TSureness::Sure) {
        // Compared exactly, with no tolerance: a sum that rounds to 0.99999999999999989 fails
        // here. Rows marked Neither have no expected probability.
        EXPECT_EQ(figures.Probability, 1.0) << c.name;
    }
    if (c.sureness == TSureness::Impossible) {
        EXPECT_EQ(figures.Probability, 0.0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HitSurenessCases, testing::ValuesIn(HitSurenessRows),
                         [](const testing::TestParamInfo<THitSurenessCase>& row) {
    return std::string(row.param.name);
});

// Bin(n, p)(k) from log-gamma in long double: a closed form, not Boost's pdf.
double PmfFromLogGamma(std::int64_t n, std::int64_t k, long double p) {
    // lgamma(n + 1) is ln(n!), so the factorials never have to be formed, which would overflow at
    // large n. log1p(-p) keeps the digits that 1 - p would lose for a small p. It needs 0 < p < 1,
    // since log(0) times a zero count is not a number.
    const long double logPmf = std::lgamma(static_cast<long double>(n + 1)) -
        std::lgamma(static_cast<long double>(k + 1)) - std::lgamma(static_cast<long double>(n - k + 1)) +
        static_cast<long double>(k) * std::log(p) + static_cast<long double>(n - k) * std::log1p(-p);
    return static_cast<double>(std::exp(logPmf));
}

TEST(CountDistribution, BinomialAroundTheMeanSampledToFit) {
    // Certain counts: no draws, a card with no value, a card with every value.
    for (const auto& [draws, values, first] :
         {std::tuple{0, 331u, 0}, std::tuple{500, 0u, 0}, std::tuple{500, 32768u, 500}, std::tuple{-3, 331u, 0}}) {
        // A certain count comes back as a single probability of exactly 1 at First: with all 32768
        // values, 500 draws give First 500. A negative number of draws counts as none.
        const TCountDistribution certain = CountDistribution(draws, values);
        EXPECT_EQ(certain.First, first) << draws << " draws, " << values << " values";
        EXPECT_EQ(certain.Probabilities, std::vector<double>{1.0});
    }
    // Ten draws at one half: every count, C(10, k) / 1024.
    const TCountDistribution half = CountDistribution(10, 16384);
    // 16384 of the 32768 values is one half, and with so few counts none is skipped, so index k is
    // also the count k.
    EXPECT_EQ(half.First, 0);
    EXPECT_EQ(half.Step, 1);
    const double binomial10[] = {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1};
    // The sizes must match before the loop, which indexes binomial10 by the other vector's length.
    ASSERT_EQ(half.Probabilities.size(), std::size(binomial10));
    for (std::size_t k = 0; k < half.Probabilities.size(); ++k) {
        EXPECT_NEAR(half.Probabilities[k], binomial10[k] / 1024, 1e-15) << k;
    }
    // The longest trial: sampled with a step, the mean inside, each point the
    // pmf at its own count, and the sampled mass times the step about 1.
    const TCountDistribution wide = CountDistribution(MaxTrialCount, 331);
    const long double p = 331.0L / 32768;
    EXPECT_LE(wide.Probabilities.size(), MaxDistributionPoints);
    EXPECT_GT(wide.Step, 1);
    // The first and last sampled counts must lie on either side of the mean, n * 331 / 32768, or
    // the peak would be missed.
    const double mean = static_cast<double>(MaxTrialCount * p);
    EXPECT_LT(wide.First, mean);
    EXPECT_GT(wide.First + wide.Step * static_cast<double>(wide.Probabilities.size() - 1), mean);
    double mass = 0;
    for (std::size_t i = 0; i < wide.Probabilities.size(); ++i) {
        const std::int64_t k = wide.First + static_cast<std::int64_t>(i) * wide.Step;
        // The logarithms are large and nearly cancel, and exp turns their rounding error into a
        // relative one, so the tolerance scales with the pmf. The 1e-300 keeps it above zero where
        // the pmf itself underflows to 0.
        EXPECT_NEAR(wide.Probabilities[i], PmfFromLogGamma(MaxTrialCount, k, p),
                    1e-7 * PmfFromLogGamma(MaxTrialCount, k, p) + 1e-300)
            << k;
        // Each sampled point stands for Step neighbouring counts, so this is a Riemann sum of the
        // whole distribution.
        mass += wide.Probabilities[i] * wide.Step;
    }
    EXPECT_NEAR(mass, 1, 1e-3);
}

// The CSV's run and exact rows, for a run seen from its start past its
// repeat point: the interval is over the distinct trials' own hits.
TEST(FiguresCsv, RunAndExactRows) {
    // 2^20 draws give 32 * 331 = 10592 A on average, so a need of 10600 lies close to the mean and
    // neither outcome is rare.
    const TTrialSettings longTrials{99, 1 << 20, 10600, 0, 0};
    TRunFigures run;
    run.Start(7);
    std::int32_t hits = 0;
    for (std::int32_t trial = 1; trial <= 3000; ++trial) {
        // The first 973 trials of each 2048 hit, so trials 2049 to 3000 are 952 more hits, 1925 in
        // all. The ratio row is then 1925 / 3000, about 0.642, while the interval is built on 973
        // of 2048, about 0.475. Scaling the overall ratio to 2048 trials would give about 1314
        // hits and fail the test.
        hits += (trial - 1) % 2048 < 973 ? 1 : 0;
        run.Record({trial, hits}, {}, longTrials);
    }
    TMoreFigures more;
    more.Limit = TCycleLimit{973, 2048};
    const std::string csv = FiguresCsv(run, ComputeExactFigures(longTrials), more);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "section,name,value,low,high");
    const TInterval interval = WilsonInterval(973, 2048, WilsonConfidence);
    // to_chars writes the shortest text that reads back as the same double, and adds no
    // terminator, so the string ends at the returned pointer.
    auto number = [](double value) {
        char text[32];
        return std::string(text, std::to_chars(std::begin(text), std::end(text), value).ptr);
    };
    EXPECT_NE(csv.find("\nrun,ratio," + number(static_cast<double>(hits) / 3000) + "," + number(interval.Low) + "," +
                       number(interval.High) + "\n"),
              std::string::npos)
        << csv;
    // The newlines at both ends make each search match a whole row, so "trials" cannot be found
    // inside "distinct_trials". Rows without an interval leave the last two columns empty.
    for (const char* line : {"\nrun,seed,7,,\n", "\nrun,trials,3000,,\n", "\nrun,distinct_trials,2048,,\n",
                             "\nrun,limit_hits,973,,\n", "\nexact,need_a,10600,,\n", "\nexact,values_a,331,,\n"}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << csv;
    }
}

// A tiny value reads as the window's and corvanel-cli's figures write it, and
// back as the same double: 20 A in 50 draws is about 6e-27.
TEST(FiguresCsv, TinyValuesInTheFiguresExponent) {
    const TExactFigures exact = ComputeExactFigures({99, 50, 20, 0, 0});
    const std::string csv = FiguresCsv(TRunFigures{}, exact);
    const std::string prefix = "\nexact,probability,";
    const std::size_t at = csv.find(prefix);
    ASSERT_NE(at, std::string::npos) << csv;
    const std::size_t start = at + prefix.size();
    // Takes the value column alone, from the end of the prefix to the next comma.
    const std::string value = csv.substr(start, csv.find(',', start) - start);
    EXPECT_NE(value.find("e-2"), std::string::npos) << value;
    double back = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), back);
    // The whole field must be consumed; a number followed by stray characters would otherwise
    // parse without an error.
    EXPECT_TRUE(error == std::errc() && end == value.data() + value.size()) << value;
    EXPECT_EQ(back, exact.Probability) << value;
}

struct TTrialsForHalfWidthCase {
    const char* name;
    double probability;
    std::int64_t atLeast, atMost;
};
// For DefaultQuestion, p (1 - p) is about 0.24973, and times 3841459 that is about 959300. For
// NoHit, z^2 / 0.002 is about 1921 and taking off z^2 = 3.84 leaves 1917.
const TTrialsForHalfWidthCase TrialsForHalfWidthRows[] = {
    // About (1.96 / 0.001)^2 p (1 - p) for p well inside (0, 1).
    {"Half", 0.5, 960000, 960400},
    {"DefaultQuestion", 0.516528, 959000, 959700},
    // With no hit at all the interval is [0, z^2 / (n + z^2)]: about z^2 / 0.002 trials.
    {"NoHit", 0.0, 1910, 1921},
    {"AllHits", 1.0, 1910, 1921},
};

class TrialsForHalfWidthCases : public testing::TestWithParam<TTrialsForHalfWidthCase> {};

TEST_P(TrialsForHalfWidthCases, TheFewestTrialsThatReachTheWidth) {
    const TTrialsForHalfWidthCase& c = GetParam();
    const std::int64_t trials = TrialsForHalfWidth(c.probability, 0.001);
    EXPECT_GE(trials, c.atLeast) << c.probability;
    EXPECT_LE(trials, c.atMost) << c.probability;
    // The smallest such count: one trial fewer is too wide.
    const auto halfWidth = [&](std::int64_t n) {
        // Hits are whole, so the product is rounded, which shifts the width slightly from one n to
        // the next; the slack of 1e-6 in both checks below allows for it.
        const std::int64_t hits = std::llround(c.probability * double(n));
        const TInterval interval = WilsonInterval(hits, n, WilsonConfidence);
        return (interval.High - interval.Low) / 2;
    };
    EXPECT_LE(halfWidth(trials), 0.001 + 1e-6) << c.probability;
    EXPECT_GT(halfWidth(trials - 1), 0.001 - 1e-6) << c.probability;
}

INSTANTIATE_TEST_SUITE_P(Rows, TrialsForHalfWidthCases, testing::ValuesIn(TrialsForHalfWidthRows),
                         [](const testing::TestParamInfo<TTrialsForHalfWidthCase>& row) {
    return std::string(row.param.name);
});

} // namespace
} // namespace corvanel
