// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trial_batch.h"

#include "core/detail/batch_kernel.h"

#include <algorithm>

namespace corvanel {

namespace {

lanes::TBatchKernel BatchKernel(TEnginePath path) {
    switch (path) {
#ifdef CORVANEL_X86_LANES
    case TEnginePath::Avx512: return lanes::CountTrialsAvx512;
    case TEnginePath::Avx2: return lanes::CountTrialsAvx2;
#endif
    case TEnginePath::Baseline: return lanes::CountTrialsBaseline;
    default: return nullptr;
    }
}

} // namespace

std::uint64_t DrawsOfTrials(const TTrialSettings& settings, std::uint64_t trials) {
    return settings.DrawsPerTrial > 0 ? static_cast<std::uint64_t>(settings.DrawsPerTrial) * trials : 0u;
}

void RunTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                 std::span<TTrialTally> tallies) {
    if (settings.DrawsPerTrial <= 0) {
        std::fill(tallies.begin(), tallies.end(), TTrialTally{});
        return;
    }
    const lanes::TBatchKernel kernel = BatchKernel(path);
    if (kernel == nullptr || !CpuHasEnginePath(path) || settings.DrawsPerTrial > MaxSideBySideDraws) {
        for (TTrialTally& tally : tallies) {
            tally = RunTrialOn(path, generator, settings);
        }
        return;
    }
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    kernel(generator.State(), draws, lanes::MakeLanePlan(settings.PoolSize), tallies.data(), tallies.size());
    generator.Advance(DrawsOfTrials(settings, tallies.size()));
}

void RunTrials(TDrawGenerator& generator, const TTrialSettings& settings, std::span<TTrialTally> tallies) {
    if (settings.DrawsPerTrial > MaxSideBySideDraws) {
        // RunTrial stays the one entry for a single long trial.
        for (TTrialTally& tally : tallies) {
            tally = RunTrial(generator, settings);
        }
        return;
    }
    RunTrialsOn(ChosenEnginePath(), generator, settings, tallies);
}

} // namespace corvanel
