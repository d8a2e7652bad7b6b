// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "run/cycle_table_policy.h"

#include "core/cycle_table_cache.h"
#include "core/generator_cycle.h"

namespace corvanel {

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
    const std::int64_t draws = settings.DrawsPerTrial;
    return trials >= (std::int64_t{CycleLength} + draws - 1) / draws; // draws * trials >= CycleLength
}

bool WantsBackgroundTable(const TTrialSettings& settings) {
    return settings.DrawsPerTrial >= BackgroundTableDraws;
}

void RequestCycleTableForLongTrial(const TTrialSettings& settings) {
    if (WantsBackgroundTable(settings)) {
        RequestCycleTable(settings.PoolSize);
    }
}

} // namespace corvanel
