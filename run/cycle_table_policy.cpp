// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/cycle_table_policy.h"

#include "core/cycle_table_cache.h"
#include "core/generator_cycle.h"

namespace corvanel {

// Weighs the draws that trials would simulate against the cost of a cycle table, and picks how to
// get one. TableForRun goes through EnsureCycleTable when the whole run draws enough to pay for
// the build; otherwise it falls back on ReadyTableForTrials, which takes only what the cache
// already holds. RequestCycleTableForLongTrial serves ticks and hands nothing back.
std::int32_t TrialCostInDraws(const TTrialSettings& settings) {
    if (settings.DrawsPerTrial > MinCycleTableDraws && ReadyCycleTable(settings.PoolSize)) {
        return MinCycleTableDraws;
    }
    return settings.DrawsPerTrial;
}

bool WantsCycleTableForRun(const TTrialSettings& settings, std::int64_t trials) {
    if (settings.DrawsPerTrial < MinCycleTableDraws || trials <= 0) {
        return false;
    }
    const std::uint64_t draws = static_cast<std::uint64_t>(settings.DrawsPerTrial);
    const std::uint64_t build = TCycleTable::BuildCostInDraws(settings.PoolSize);
    // Dividing, rounded up, avoids a product that could overflow. Pool 99 builds at 993 * 2^20
    // draws, so 993 trials of 2^20 draws pay for it and 992 do not.
    return static_cast<std::uint64_t>(trials) >= (build + draws - 1) / draws; // draws * trials >= build
}

bool WantsBackgroundTable(const TTrialSettings& settings) {
    return settings.DrawsPerTrial >= BackgroundTableDraws;
}

void RequestCycleTableForLongTrial(const TTrialSettings& settings) {
    if (WantsBackgroundTable(settings)) {
        RequestCycleTable(settings.PoolSize);
    }
}

std::shared_ptr<const TCycleTable> ReadyTableForTrials(const TTrialSettings& settings) {
    if (settings.DrawsPerTrial < MinCycleTableDraws) {
        return nullptr;
    }
    return ReadyCycleTable(settings.PoolSize);
}

std::shared_ptr<const TCycleTable> TableForRun(const TTrialSettings& settings, std::int64_t trials,
                                               const TStopRequest& stop) {
    if (WantsCycleTableForRun(settings, trials)) {
        return EnsureCycleTable(settings.PoolSize, stop);
    }
    return ReadyTableForTrials(settings);
}

} // namespace corvanel
