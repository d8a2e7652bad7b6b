// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/trial_engine.h"

#include <cstdint>
#include <optional>

namespace corvanel {

// TCardValueCounts and CardValueCounts come with the draw mapping, from
// core/trial_engine.h.

// The probability that one trial is a hit, under the program's own draw
// mapping (card A with CardValueCounts(PoolSize).A / GeneratorValueCount, and
// so on), for independent draws. A run's ratio converges to
// core/cycle_limit.h's value instead, the generator's draws being windows on
// one 2^31-state cycle.
double HitProbability(const TTrialSettings& settings);

// 1 - HitProbability, computed with its own relative accuracy where the hit
// is near 1 (a miss of 1e-15 keeps about ten digits), so a figure near 1 can
// be shown as what it falls short by, never rounded up to 1.
double MissProbability(const TTrialSettings& settings);

// The same question with every card of the pool equally likely, 1/PoolSize.
// A pool of 1 has only A, a pool of 2 only A and B; no value for PoolSize <= 0.
std::optional<double> IdealHitProbability(const TTrialSettings& settings);

// 1 - IdealHitProbability, with its own relative accuracy as MissProbability.
std::optional<double> IdealMissProbability(const TTrialSettings& settings);

} // namespace corvanel
