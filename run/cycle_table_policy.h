// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// When a run wants its pool's cycle table (core/cycle_table_cache.h): a tick
// that must keep the window responsive asks for one in the background, and a
// batch that draws more than a build costs makes sure of one before it starts.
// TRunLoop is the one caller; the window and corvanel-cli leave it to the loop.

#include "core/trial_engine.h"

#include <cstdint>

namespace corvanel {

// From this many draws a trial simulated in lanes takes some milliseconds
// (about 5 on the SSE2 path, 0.6 with AVX-512), so a tick asks for a table.
inline constexpr std::int32_t BackgroundTableDraws = 1 << 24;

// What one trial costs, in simulated draws: with a ready table, about
// MinCycleTableDraws however long the trial. For sizing work by its cost.
std::int32_t TrialCostInDraws(const TTrialSettings& settings);

// Whether a run of `trials` trials gains from having the table first: its
// trials are long enough, and it draws more in all than a build by a pass
// over the cycle simulates (CycleLength draws).
bool WantsCycleTableForRun(const TTrialSettings& settings, std::int64_t trials);

// Whether trials with these settings are long enough for a caller that must
// stay responsive to want a table.
bool WantsBackgroundTable(const TTrialSettings& settings);

// Asks for the pool's table in the background when WantsBackgroundTable.
void RequestCycleTableForLongTrial(const TTrialSettings& settings);

} // namespace corvanel
