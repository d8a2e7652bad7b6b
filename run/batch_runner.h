// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/trial_engine.h"
#include "run/run_loop.h"
#include "text/language.h"

#include <cstdint>

namespace corvanel {

struct TBatchResult {
    std::int32_t Trials = 0;
    std::int32_t Hits = 0;
};

// The engine of TRunLoop::RunBatch: `options.Trials` trials from a generator
// in `startState`, split into blocks that worker threads run from the
// generator's jump to each block's first trial, handed back in trial order.
// Lines are written in `language`.
TBatchResult RunTrialBlocks(std::uint32_t startState, const TTrialSettings& settings,
                            const TBatchOptions& options, TLanguage language = TLanguage::Japanese);

} // namespace corvanel
