// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace corvanel {
namespace {

// Reference values solve (p - x/n)^2 = z^2 p (1 - p) / n for p directly.
TEST(DistinctTrialInterval, OverTheDistinctTrialsOnly) {
    auto same = [](const TInterval& a, const TInterval& b) { return a.Low == b.Low && a.High == b.High; };
    const double confidence = WilsonConfidence;
    // Short of the repeat point every trial counts.
    EXPECT_TRUE(same(DistinctTrialInterval(100, 40, 100, std::nullopt), WilsonInterval(40, 100, confidence)));
    EXPECT_TRUE(same(DistinctTrialInterval(100, 40, 100, 7), WilsonInterval(40, 100, confidence)));
    // Past it: the distinct trials' own hits when known, else the ratio over them.
    EXPECT_TRUE(same(DistinctTrialInterval(3000, 1904, 2048, 952), WilsonInterval(952, 2048, confidence)));
    EXPECT_TRUE(same(DistinctTrialInterval(3000, 1500, 2048, std::nullopt), WilsonInterval(1024, 2048, confidence)));
}

// Against values worked out independently, and the inputs with no proper
// interval: no trials, a confidence of 1, 0 or NaN, hits outside 0..trials.
struct TWilsonCase {
    const char* name;
    std::int64_t hits, trials;
    double confidence, low, high;
};
const TWilsonCase WilsonKnownRows[] = {
    {"NoHitIn10", 0, 10, 0.95, 0, 0.277532799862889},
    {"HalfOf10", 5, 10, 0.95, 0.236593090512564, 0.763406909487436},
    {"AllOf10", 10, 10, 0.95, 0.722467200137111, 1},
    {"81Of263", 81, 263, 0.95, 0.255288519878274, 0.3662095769828},
    {"OneInAMillionAt99", 1, 1000000, 0.99, 1.17405474999632e-07, 8.51743383475559e-06},
    {"HalfOfTheMost", 1073741823, 2147483647, 0.95, 0.499978852553154, 0.500021146981184},
    {"NoHitInTheMost", 0, 2147483647, 0.95, 0, 1.78881865721721e-09},
};
const TWilsonCase WilsonDegenerateRows[] = {
    {"NoTrials", 0, 0, 0.95, 0, 1},
    {"HitsButNoTrials", 3, 0, 0.95, 0, 1},
    {"NegativeTrials", 0, -7, 0.95, 0, 1},
    {"FullConfidence", 3, 4, 1.0, 0, 1},
    {"ConfidenceNaN", 3, 4, std::numeric_limits<double>::quiet_NaN(), 0, 1},
    {"NoConfidence", 3, 4, 0.0, 0.75, 0.75},
    // hits clamped to 0..trials
    {"NegativeHits", -2, 4, 0.0, 0, 0},
    {"MoreHitsThanTrials", 9, 4, 0.0, 1, 1},
};

class WilsonCases : public testing::TestWithParam<TWilsonCase> {};

TEST_P(WilsonCases, MatchesItsValue) {
    const TWilsonCase& c = GetParam();
    const TInterval interval = WilsonInterval(c.hits, c.trials, c.confidence);
    EXPECT_NEAR(interval.Low, c.low, 1e-12 * c.low);
    EXPECT_NEAR(interval.High, c.high, 1e-12 * c.high);
}

std::string WilsonCaseName(const testing::TestParamInfo<TWilsonCase>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Known, WilsonCases, testing::ValuesIn(WilsonKnownRows), WilsonCaseName);
INSTANTIATE_TEST_SUITE_P(Degenerate, WilsonCases, testing::ValuesIn(WilsonDegenerateRows), WilsonCaseName);

TEST(WilsonInterval, HoldsTheRatioAndWidensWithConfidence) {
    for (const std::int64_t hits : {0, 1, 17, 50, 99, 100}) {
        const double ratio = static_cast<double>(hits) / 100;
        const TInterval narrow = WilsonInterval(hits, 100, 0.8);
        const TInterval wide = WilsonInterval(hits, 100, 0.999);
        EXPECT_LE(narrow.Low, ratio);
        EXPECT_GE(narrow.High, ratio);
        EXPECT_LE(wide.Low, narrow.Low);
        EXPECT_GE(wide.High, narrow.High);
        EXPECT_LT(narrow.High - narrow.Low, wide.High - wide.Low) << hits;
    }
}

} // namespace
} // namespace corvanel
