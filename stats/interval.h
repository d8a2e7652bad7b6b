// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>
#include <optional>

namespace corvanel {

struct TInterval {
    double Low = 0, High = 1;
};

// The confidence of every interval the program shows.
inline constexpr double WilsonConfidence = 0.95;

// The standard normal quantile that leaves (1 - confidence) / 2 in each tail.
double ConfidenceZ(double confidence);

// Half the width of the Wilson interval about a ratio after `trials` (> 0)
// trials, at the quantile z.
double WilsonHalfWidth(double ratio, double trials, double z);

// Wilson score interval for a hit ratio. Zero trials say nothing: [0, 1].
// A confidence of 1 or more (or NaN) gives [0, 1], one of 0 or less the
// ratio itself; hits are clamped to 0..trials.
TInterval WilsonInterval(std::int64_t hits, std::int64_t trials, double confidence);

// The 95 % interval of a run with fixed settings over its distinct trials,
// the first `distinct` of its `trials`: past its repeat point a run only
// repeats them, which would narrow the interval without telling anything new.
// distinctHits are the hits among them when known (counted by the run as it
// passed them, or the cycle limit's, which are exactly theirs); without them
// the run's ratio over that many trials stands in.
TInterval DistinctTrialInterval(std::int64_t trials, std::int64_t hits, std::int64_t distinct,
                                std::optional<std::int64_t> distinctHits);

} // namespace corvanel
