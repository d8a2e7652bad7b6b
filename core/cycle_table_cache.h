// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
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

} // namespace corvanel
