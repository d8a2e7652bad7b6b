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

TEST(ProbabilityText, SixSignificantDigitsAndNeverAFalseOne) {
    struct TCase {
        double probability;
        const char* text;
    };
    const TCase cases[] = {
        {0.51652812345, "0.516528"},     // the default question
        {0.000123456789, "0.000123457"}, // six digits after the zeros
        {1.5e-20, "1.50000E-20"},        // as the main window writes small ratios
        {0.99999987, "0.9999999"},       // just under one
        {0.9999996, "0.9999996"},        // rounds up, but is not one
        {0.0, "0"},
        {1.0, "1"},
        {2147483646.0 / 2147483647.0, "0.9999999995"}, // one miss in the most trials
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ProbabilityText(c.probability), c.text) << c.probability;
    }
}

// Written the same whatever the C library's LC_NUMERIC: only the style's
// separators change.
TEST(ProbabilityText, TakesItsSeparatorsFromTheStyle) {
    const TNumberStyle comma{",", "."};
    EXPECT_EQ(ProbabilityText(0.25, comma), "0,250000");
    EXPECT_EQ(ProbabilityText(3.3333e-5, comma), "3,33330E-5");
    EXPECT_EQ(CountText(959312, comma), "959.312");
    EXPECT_EQ(CountText(-1234567, {".", ","}), "-1,234,567");
    EXPECT_EQ(CountText(999, comma), "999");
    EXPECT_EQ(CountText(1234, {".", ""}), "1234");
    EXPECT_EQ(FixedText(-0.001, 2, comma, true), "0,00");
    EXPECT_EQ(FixedText(1.3, 2, comma, true), "+1,30");
    EXPECT_EQ(FixedText(-1.3, 2, comma, true), "-1,30");
}

// A computed probability that a double cannot tell from 1 (or from 0) is not
// written as if it could; 1 and 0 only where the settings make them so.
TEST(ProbabilityText, ExactValuesNextToOneAndZeroAreHonest) {
    struct TCase {
        double probability;
        TSureness sureness;
        const char* text;
    };
    const TCase cases[] = {
        {0.51652812345, TSureness::Neither, "0.516528"},
        {1.0, TSureness::Neither, "> 0.999999999"},                 // computed 1, not sure
        {0.99999999999999989, TSureness::Neither, "> 0.999999999"}, // as for 1 - 10^-9000000
        {0.9999999997, TSureness::Neither, "> 0.999999999"},        // closer than resolved
        {0.9999999986, TSureness::Neither, "0.999999999"},
        {1.0, TSureness::Sure, "1"},
        {0.0, TSureness::Neither, "< 1E-300"}, // computed 0, not impossible
        {1e-310, TSureness::Neither, "< 1E-300"},
        {2.5e-200, TSureness::Neither, "2.50000E-200"},
        {0.0, TSureness::Impossible, "0"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ProbabilityText(c.probability, c.sureness), c.text) << c.probability;
        std::string comma = c.text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        EXPECT_EQ(ProbabilityText(c.probability, c.sureness, {",", "."}), comma) << c.probability;
    }
}

TEST(DeviationFromExact, MeasuredWhereItCanBeAndSaidWhereItCannot) {
    using TKind = TDeviation::TKind;
    constexpr std::int64_t Most = 2147483647;
    struct TCase {
        const char* name;
        double ratio;
        std::int64_t trials;
        double exact;
        TSureness sureness;
        TKind kind;
        double errors; // Measured: the distance; Beyond: the side
    };
    const TCase cases[] = {
        {"inside", 0.6, 100, 0.5, TSureness::Neither, TKind::Measured, 2.0},
        {"far above", 0.6, 1000000, 0.5, TSureness::Neither, TKind::Beyond, 1},
        {"a double short of 1, ratio lower", 0.99, 100, 0.99999999999999989, TSureness::Neither, TKind::Beyond, -1},
        {"computed 1, ratio 1, few trials", 1.0, 10, 1.0, TSureness::Neither, TKind::Measured, 0},
        {"computed 1, ratio 1, many trials", 1.0, Most, 1.0, TSureness::Neither, TKind::Unresolved, 0},
        {"computed 1, one miss in many", 1.0 - 1.0 / double(Most), Most, 1.0, TSureness::Neither, TKind::Unresolved, 0},
        {"computed 0, a hit", 0.001, 1000, 0.0, TSureness::Neither, TKind::Beyond, 1},
        {"computed 0, no hit", 0.0, 1000, 0.0, TSureness::Neither, TKind::Measured, 0},
        {"impossible, a hit", 0.001, 1000, 0.0, TSureness::Impossible, TKind::Impossible, 0},
        {"sure, all hits", 1.0, 1000, 1.0, TSureness::Sure, TKind::Measured, 0},
    };
    for (const TCase& c : cases) {
        const std::optional<TDeviation> deviation = DeviationFromExact(c.ratio, c.trials, c.exact, c.sureness);
        ASSERT_TRUE(deviation.has_value()) << c.name;
        EXPECT_EQ(deviation->Kind, c.kind) << c.name;
        if (c.kind == TKind::Measured) {
            EXPECT_NEAR(deviation->Errors, c.errors, 1e-9) << c.name;
        }
        if (c.kind == TKind::Beyond) {
            EXPECT_EQ(deviation->Side, int(c.errors)) << c.name;
        }
        EXPECT_FALSE(DeviationFromExact(c.ratio, 0, c.exact, c.sureness)) << c.name;
    }
}

TEST(HitSureness, FromTheSettingsAloneAndAsComputed) {
    struct TCase {
        const char* name;
        TTrialSettings settings;
        TSureness sureness;
    };
    const TCase cases[] = {
        {"default question", {99, 250, 2, 2, 0}, TSureness::Neither},
        {"no needs", {99, 250, 0, 0, 0}, TSureness::Sure},
        {"negative needs", {99, 250, -3, 0, -1}, TSureness::Sure},
        {"every draw is A, enough draws", {0, 250, 250, 0, 0}, TSureness::Sure},
        {"every draw is A, too few draws", {0, 250, 251, 0, 0}, TSureness::Impossible},
        {"no draws, one needed", {99, 0, 1, 0, 0}, TSureness::Impossible},
        {"needs beyond the draws", {99, 3, 2, 2, 0}, TSureness::Impossible},
        {"needs just fit the draws", {99, 4, 2, 2, 0}, TSureness::Neither},
        // A pool of 200000 wraps: only A comes up, never B.
        {"a card that never comes up", {200000, 250, 0, 1, 0}, TSureness::Impossible},
    };
    for (const TCase& c : cases) {
        const TExactFigures figures = ComputeExactFigures(c.settings);
        EXPECT_EQ(figures.Sureness, c.sureness) << c.name;
        // Where it is sure or impossible, the computed value agrees.
        if (c.sureness == TSureness::Sure) {
            EXPECT_EQ(figures.Probability, 1.0) << c.name;
        }
        if (c.sureness == TSureness::Impossible) {
            EXPECT_EQ(figures.Probability, 0.0) << c.name;
        }
    }
}

// Bin(n, p)(k) from log-gamma in long double: a closed form, not Boost's pdf.
double PmfFromLogGamma(std::int64_t n, std::int64_t k, long double p) {
    const long double logPmf = std::lgamma(static_cast<long double>(n + 1)) -
        std::lgamma(static_cast<long double>(k + 1)) - std::lgamma(static_cast<long double>(n - k + 1)) +
        static_cast<long double>(k) * std::log(p) + static_cast<long double>(n - k) * std::log1p(-p);
    return static_cast<double>(std::exp(logPmf));
}

TEST(CountDistribution, BinomialAroundTheMeanSampledToFit) {
    // Certain counts: no draws, a card with no value, a card with every value.
    for (const auto& [draws, values, first] :
         {std::tuple{0, 331u, 0}, std::tuple{500, 0u, 0}, std::tuple{500, 32768u, 500}, std::tuple{-3, 331u, 0}}) {
        const TCountDistribution certain = CountDistribution(draws, values);
        EXPECT_EQ(certain.First, first) << draws << " draws, " << values << " values";
        EXPECT_EQ(certain.Probabilities, std::vector<double>{1.0});
    }
    // Ten draws at one half: every count, C(10, k) / 1024.
    const TCountDistribution half = CountDistribution(10, 16384);
    EXPECT_EQ(half.First, 0);
    EXPECT_EQ(half.Step, 1);
    const double binomial10[] = {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1};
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
    const double mean = static_cast<double>(MaxTrialCount * p);
    EXPECT_LT(wide.First, mean);
    EXPECT_GT(wide.First + wide.Step * static_cast<double>(wide.Probabilities.size() - 1), mean);
    double mass = 0;
    for (std::size_t i = 0; i < wide.Probabilities.size(); ++i) {
        const std::int64_t k = wide.First + static_cast<std::int64_t>(i) * wide.Step;
        EXPECT_NEAR(wide.Probabilities[i], PmfFromLogGamma(MaxTrialCount, k, p),
                    1e-7 * PmfFromLogGamma(MaxTrialCount, k, p) + 1e-300)
            << k;
        mass += wide.Probabilities[i] * wide.Step;
    }
    EXPECT_NEAR(mass, 1, 1e-3);
}

// The CSV's run and exact rows, for a run seen from its start past its
// repeat point: the interval is over the distinct trials' own hits.
TEST(FiguresCsv, RunAndExactRows) {
    const TTrialSettings longTrials{99, 1 << 20, 10600, 0, 0};
    TRunFigures run;
    run.Start(7);
    std::int32_t hits = 0;
    for (std::int32_t trial = 1; trial <= 3000; ++trial) {
        hits += (trial - 1) % 2048 < 973 ? 1 : 0;
        run.Record({trial, hits}, {}, longTrials);
    }
    TMoreFigures more;
    more.Limit = TCycleLimit{973, 2048};
    const std::string csv = FiguresCsv(run, ComputeExactFigures(longTrials), more);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "section,name,value,low,high");
    const TInterval interval = WilsonInterval(973, 2048, WilsonConfidence);
    auto number = [](double value) {
        char text[32];
        return std::string(text, std::to_chars(std::begin(text), std::end(text), value).ptr);
    };
    EXPECT_NE(csv.find("\nrun,ratio," + number(static_cast<double>(hits) / 3000) + "," + number(interval.Low) + "," +
                       number(interval.High) + "\n"),
              std::string::npos)
        << csv;
    for (const char* line : {"\nrun,seed,7,,\n", "\nrun,trials,3000,,\n", "\nrun,distinct_trials,2048,,\n",
                             "\nrun,limit_hits,973,,\n", "\nexact,need_a,10600,,\n", "\nexact,values_a,331,,\n"}) {
        EXPECT_NE(csv.find(line), std::string::npos) << line << csv;
    }
}

TEST(TrialsForHalfWidth, TheFewestTrialsThatReachTheWidth) {
    struct TCase {
        double probability;
        std::int64_t atLeast, atMost;
    };
    const TCase cases[] = {
        // About (1.96 / 0.001)^2 p (1 - p) for p well inside (0, 1).
        {0.5, 960000, 960400},
        {0.516528, 959000, 959700},
        // With no hit at all the interval is [0, z^2 / (n + z^2)]: about z^2 / 0.002 trials.
        {0.0, 1910, 1921},
        {1.0, 1910, 1921},
    };
    for (const TCase& c : cases) {
        const std::int64_t trials = TrialsForHalfWidth(c.probability, 0.001);
        EXPECT_GE(trials, c.atLeast) << c.probability;
        EXPECT_LE(trials, c.atMost) << c.probability;
        // The smallest such count: one trial fewer is too wide.
        const auto halfWidth = [&](std::int64_t n) {
            const std::int64_t hits = std::llround(c.probability * double(n));
            const TInterval interval = WilsonInterval(hits, n, WilsonConfidence);
            return (interval.High - interval.Low) / 2;
        };
        EXPECT_LE(halfWidth(trials), 0.001 + 1e-6) << c.probability;
        EXPECT_GT(halfWidth(trials - 1), 0.001 - 1e-6) << c.probability;
    }
}

} // namespace
} // namespace corvanel
