// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/analysis_figures.h"

#include "stats/interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace corvanel {
namespace {

TEST(ProbabilityText, SixSignificantDigitsAndNeverAFalseOne) {
    struct TCase { double probability; const char* text; };
    const TCase cases[] = {
        {0.51652812345, "0.516528"},                      // the default question
        {0.000123456789, "0.000123457"},                  // six digits after the zeros
        {1.5e-20, "0.0000000000000000000150000"},
        {0.99999987, "0.9999999"},                        // just under one
        {0.9999996, "0.9999996"},                         // rounds up, but is not one
        {0.0, "0"},
        {1.0, "1"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ProbabilityText(c.probability), c.text) << c.probability;
    }
}

TEST(TrialsForHalfWidth, TheFewestTrialsThatReachTheWidth) {
    struct TCase { double probability; std::int64_t atLeast, atMost; };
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
