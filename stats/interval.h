// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <cstdint>

namespace corvanel {

struct TInterval { double Low = 0, High = 1; };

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

} // namespace corvanel
