// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_generator.h"

#include <cstdint>

namespace corvanel {

// The five inputs of one trial, as read from the window's fields.
struct TTrialSettings {
    std::int32_t PoolSize, DrawsPerTrial, NeedA, NeedB, NeedC;
    bool operator==(const TTrialSettings&) const = default;
};

// How many draws of one trial gave card A, B and C.
struct TTrialTally {
    std::int32_t A = 0, B = 0, C = 0;
};

// Totals of the current run; kept outside the window, reset by StartRun
// (run/run_loop.h).
struct TRunTotals {
    std::int32_t TrialCount = 0, HitCount = 0;
};

inline constexpr std::int32_t MaxTrialCount = INT32_MAX;

// Card index of one generator value: 0 is A, 1 is B, 2 is C. The product wraps
// in unsigned 32-bit arithmetic and the divisor is 32767, not 32768, so index
// PoolSize is reachable, by the value 32767 alone.
std::uint32_t DrawIndex(std::int32_t poolSize, std::int32_t value);

// How many of the GeneratorValueCount generator values DrawIndex maps to card
// A, B and C.
struct TCardValueCounts {
    std::uint32_t A = 0, B = 0, C = 0;
};

TCardValueCounts CardValueCounts(std::int32_t poolSize);

// The values that give any of the three cards.
inline std::uint32_t CardValueTotal(const TCardValueCounts& counts) {
    return counts.A + counts.B + counts.C;
}

// One trial of settings.DrawsPerTrial draws; each draw consumes one value.
// Simulated on the fastest engine path (core/engine_paths.h) for its length.
// A caller holding the pool's cycle table gets the same trial faster from
// RunTrialWithTable (core/cycle_table.h).
TTrialTally RunTrial(TDrawGenerator& generator, const TTrialSettings& settings);

// The one-draw-at-a-time definition of a trial. RunTrial must match it exactly,
// tally and generator state alike.
TTrialTally RunTrialReference(TDrawGenerator& generator, const TTrialSettings& settings);

// A hit meets all three thresholds; a threshold of 0 or less is always met.
// Inline: a batch tests millions of trials.
inline bool IsHit(const TTrialSettings& settings, const TTrialTally& tally) {
    return settings.NeedA <= tally.A && settings.NeedB <= tally.B && settings.NeedC <= tally.C;
}

} // namespace corvanel
