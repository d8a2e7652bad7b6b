// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_generator.h"
#include "core/engine_paths.h"
#include "core/trial_engine.h"

#include <cstdint>
#include <span>

namespace corvanel {

// Trials with fixed settings are one stream of draws: trial k takes draws
// k*n to (k+1)*n - 1. So any trial can start from the generator's jump to it,
// and many can run side by side, with the same tallies as one after another.

// Up to this many draws, trials run side by side in vector lanes; longer ones
// go through RunTrial one at a time. Measured with AVX-512: side by side is
// 1.5 times as fast at 2000 draws, even at about 6000 and slower beyond.
inline constexpr std::int32_t MaxSideBySideDraws = 4096;

class TCycleTable;

// The next tallies.size() trials from the generator, which is left where that
// many RunTrial calls would leave it. Long trials come from `table` when the
// caller passes the pool's (RunTrialWithTable).
void RunTrials(TDrawGenerator& generator, const TTrialSettings& settings, std::span<TTrialTally> tallies,
               const TCycleTable* table = nullptr);

// The same on a given path; the reference loop stands in for a path this CPU
// lacks.
void RunTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                 std::span<TTrialTally> tallies);

// Draws a run of `trials` trials with these settings takes (none for a draw
// count of 0 or less).
std::uint64_t DrawsOfTrials(const TTrialSettings& settings, std::uint64_t trials);

} // namespace corvanel
