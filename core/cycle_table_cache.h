// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/cycle_table.h"
#include "core/draw_generator.h"
#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace corvanel {

// Cycle tables of the most recently used pool sizes, shared by all threads.
// At most this many are kept (3.1 MB each); the least recently used goes
// first, though a caller still holding it keeps it alive.
inline constexpr std::size_t CycleTableCacheCapacity = 4;

// From this many draws a ready table beats simulating the draws in lanes
// (cycle table benchmark): a table's trial costs about a gap's worth of draws
// whatever its length.
inline constexpr std::int32_t MinCycleTableDraws = 8'000;

// From this many draws a trial simulated in lanes takes some milliseconds
// (about 5 on the SSE2 path, 0.6 with AVX-512), so the window asks for a table.
inline constexpr std::int32_t BackgroundTableDraws = 1 << 24;

// The table for a pool if one is ready, else null. Never builds.
std::shared_ptr<const TCycleTable> ReadyCycleTable(std::int32_t poolSize);

// The table for a pool, built on the calling thread if need be; waits when
// another thread is already building it.
std::shared_ptr<const TCycleTable> EnsureCycleTable(std::int32_t poolSize);

// Has the table for a pool built on a background thread, if it is not ready.
// Returns at once. One request waits at a time: a newer one replaces it.
void RequestCycleTable(std::int32_t poolSize);

// Drops every ready table and any waiting request; a build in progress
// still ends, but its table is not kept.
void ForgetCycleTables();

// The trial from a ready table when the draw count is long enough to gain;
// nothing (and no draws) otherwise.
std::optional<TTrialTally> TryRunTrialFromCycleTable(TDrawGenerator& generator, const TTrialSettings& settings);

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
