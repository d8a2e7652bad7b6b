// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/trial_batch.h"

#include "core/cycle_table.h"
#include "core/detail/engine_table.h"

#include <algorithm>

namespace corvanel {

// Fills one tally per trial for a run of trials with the same settings and moves the generator
// past the draws they use. Short trials are counted together by an engine path when it can do so
// on this CPU; otherwise they run one at a time.
std::uint64_t DrawsOfTrials(const TTrialSettings& settings, std::uint64_t trials) {
    return settings.DrawsPerTrial > 0 ? static_cast<std::uint64_t>(settings.DrawsPerTrial) * trials : 0u;
}

void RunTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                 std::span<TTrialTally> tallies) {
    // Must come before the cast to unsigned below, where -7 would become 4294967289 draws.
    if (settings.DrawsPerTrial <= 0) {
        std::fill(tallies.begin(), tallies.end(), TTrialTally{});
        return;
    }
    const TEnginePathRow* row = FindEnginePathRow(path);
    if (row == nullptr || row->CountTrials == nullptr || !row->CpuHasIt() ||
        settings.DrawsPerTrial > MaxSideBySideDraws) {
        for (TTrialTally& tally : tallies) {
            tally = RunTrialOn(path, generator, settings);
        }
        return;
    }
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    row->CountTrials(generator.State(), draws, lanes::MakeLanePlan(settings.PoolSize), tallies.data(), tallies.size());
    // CountTrials is handed only the state, so the generator has to jump here: 37 trials of 250
    // draws move it by 9250.
    generator.Advance(DrawsOfTrials(settings, tallies.size()));
}

void RunTrials(TDrawGenerator& generator, const TTrialSettings& settings, std::span<TTrialTally> tallies,
               const TCycleTable* table) {
    if (settings.DrawsPerTrial > MaxSideBySideDraws) {
        // One entry for a single long trial, the same as a tick's.
        for (TTrialTally& tally : tallies) {
            tally = RunTrialWithTable(generator, settings, table);
        }
        return;
    }
    RunTrialsOn(ChosenEnginePath(), generator, settings, tallies);
}

} // namespace corvanel
