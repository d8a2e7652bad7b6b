// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The one dispatch table of the engine paths: a row per path with its name,
// its CPU check and every entry point. A new path is a new row here (and its
// kernels in lane_kernels.cpp and model_kernels.cpp); nothing else switches
// on the path.
//
// Internal to core: the table is engine_paths.cpp's; trial_batch.cpp looks
// its batch kernels up in it, cycle_limit.cpp its sweep kernels,
// model_trial.cpp the draw models' kernels.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/detail/batch_kernel.h"
#include "core/detail/lane_kernel.h"
#include "core/detail/model_kernel.h"
#include "core/detail/sweep_kernel.h"
#include "core/engine_paths.h"

#include <span>
#include <string_view>

namespace corvanel {

struct TEnginePathRow {
    TEnginePath Path;
    std::string_view Name;
    bool (*CpuHasIt)();
    lanes::TLaneKernel CountDraws;   // one trial in lanes; null for the reference loop
    lanes::TBatchKernel CountTrials; // trials side by side; null for the reference loop
    lanes::TSweepKernel Sweep;       // the cycle limit's windows; one lane for the reference
    std::size_t SweepStreams;        // streams per call of Sweep
    // The draw models'; null for the reference loop.
    lanes::TChanceWindowKernel ChanceWindows; // chances trials side by side
    lanes::TChanceLaneKernel ChanceReads;     // one chances trial's long window in lanes
    lanes::TDeckTrialsKernel DeckTrials;      // deck trials
};

// Every path built into this program, in priority order: the first the CPU
// has is the default, and Reference is last.
std::span<const TEnginePathRow> EnginePathRows();

// The row of a path, or null for one not built into this program.
const TEnginePathRow* FindEnginePathRow(TEnginePath path);

} // namespace corvanel
