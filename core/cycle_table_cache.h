// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/cycle_table.h"
#include "core/draw_generator.h"
#include "core/stop_request.h"
#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace corvanel {

// Cycle tables of the most recently used pool sizes, shared by all threads.
// The engine never reaches in here: run/cycle_table_policy.h decides when a
// run wants a table and hands it to the trials, and the cycle limit asks for
// one when it pays.
// At most this many are kept (3.1 MB each); the least recently used goes
// first, though a caller still holding it keeps it alive.
inline constexpr std::size_t CycleTableCacheCapacity = 4;

// The table for a pool if one is ready, else null. Never builds.
std::shared_ptr<const TCycleTable> ReadyCycleTable(std::int32_t poolSize);

// The table for a pool, built on the calling thread if need be; waits when
// another thread is already building it. Null when `stop` is requested
// first: the build or the wait then ends within some milliseconds.
std::shared_ptr<const TCycleTable> EnsureCycleTable(std::int32_t poolSize, const TStopRequest& stop = {});

// Has the table for a pool built on a background thread, if it is not ready.
// Returns at once. One request waits at a time: a newer one replaces it.
void RequestCycleTable(std::int32_t poolSize);

// Drops every ready table and any waiting request; a build in progress
// still ends, but its table is not kept.
void ForgetCycleTables();

} // namespace corvanel
