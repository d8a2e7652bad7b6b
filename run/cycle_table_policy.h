// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// When a run wants its pool's cycle table (core/cycle_table_cache.h): a tick
// that must keep the window responsive asks for one in the background, and a
// batch that draws more than a build costs makes sure of one before it starts.
// The run hands the table to the trials (RunTrialWithTable); the engine never
// looks for one. TRunLoop is the one caller; the window and corvanel-cli leave
// it to the loop.

#include "core/cycle_table.h"
#include "core/stop_request.h"
#include "core/trial_engine.h"

#include <cstdint>
#include <memory>

namespace corvanel {

// From this many draws a trial simulated in lanes takes some milliseconds
// (about 5 on the SSE2 path, 0.6 with AVX-512), so a tick asks for a table.
inline constexpr std::int32_t BackgroundTableDraws = 1 << 24;

// What one trial costs, in simulated draws: with a ready table, about
// MinCycleTableDraws however long the trial. For sizing work by its cost.
std::int32_t TrialCostInDraws(const TTrialSettings& settings);

// Whether a run of `trials` trials gains from having the table first: its
// trials are long enough, and it draws more in all than the faster build
// costs (TCycleTable::BuildCostInDraws, which the cycle limit weighs too).
bool WantsCycleTableForRun(const TTrialSettings& settings, std::int64_t trials);

// Whether trials with these settings are long enough for a caller that must
// stay responsive to want a table.
bool WantsBackgroundTable(const TTrialSettings& settings);

// Asks for the pool's table in the background when WantsBackgroundTable.
void RequestCycleTableForLongTrial(const TTrialSettings& settings);

// The table a trial may use: the pool's if it is ready and the trials are
// long enough to gain, else null (and no look at the cache).
std::shared_ptr<const TCycleTable> ReadyTableForTrials(const TTrialSettings& settings);

// The table for a run of `trials` trials: built first (on this thread, or
// waited for) when WantsCycleTableForRun, else whatever ReadyTableForTrials
// gives. Null when `stop` is requested during the build.
std::shared_ptr<const TCycleTable> TableForRun(const TTrialSettings& settings, std::int64_t trials,
                                               const TStopRequest& stop);

} // namespace corvanel
