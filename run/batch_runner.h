// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "run/run_loop.h"
#include "text/language.h"

#include <cstddef>
#include <cstdint>

namespace corvanel {

struct TBatchResult {
    std::int32_t Trials = 0;
    std::int32_t Hits = 0;
};

// How a batch is cut: the trials of each block, the worker threads, and the
// blocks in flight (being run, or done and waiting their turn) at most.
struct TBlockPlan {
    std::int64_t BlockTrials = 1;
    std::int64_t BlockCount = 0;
    std::size_t Workers = 1;
    std::size_t Slots = 1;
    std::size_t BlockBytes = 0; // a block's room for its lines and tallies
};

// All blocks in flight together hold at most this many bytes, whatever the
// thread count: more threads get smaller blocks, not more memory.
inline constexpr std::size_t MaxBytesInFlight = std::size_t{8} << 20;

TBlockPlan PlanTrialBlocks(const TTrialSettings& settings, std::int32_t trials, unsigned threads, bool lines);

// The engine of TRunLoop::RunBatch: `options.Trials` trials from a generator
// in `startState`, split into blocks that worker threads run from the
// generator's jump to each block's first trial, handed back in trial order.
// Lines are written in `language`.
TBatchResult RunTrialBlocks(std::uint32_t startState, const TTrialSettings& settings, const TBatchOptions& options,
                            TLanguage language = TLanguage::Japanese);

// The same for trials of any draw model (core/model_trial.h): trial k starts
// TrialStride * k steps after startState. The plain pool is the call above.
// Throws std::invalid_argument when CheckModel finds a problem.
TBatchResult RunTrialBlocks(std::uint32_t startState, const TTrialSettings& settings, const TDrawModel& model,
                            const TBatchOptions& options, TLanguage language = TLanguage::Japanese);

} // namespace corvanel
