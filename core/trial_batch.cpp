#include "core/trial_batch.h"

#include "core/batch_kernel.h"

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

static_assert(MaxSideBySideDraws <= static_cast<std::int32_t>(lanes::MaxBatchLaneDraws));

// The lanes' kernel for a path, when this CPU has it and the trials are
// short enough for lanes side by side.
lanes::TBatchKernel UsableKernel(TEnginePath path, const TTrialSettings& settings) {
    const lanes::TBatchKernel kernel = BatchKernel(path);
    if (kernel == nullptr || !CpuHasEnginePath(path) || settings.DrawsPerTrial <= 0 ||
        settings.DrawsPerTrial > MaxSideBySideDraws) {
        return nullptr;
    }
    return kernel;
}

// A threshold as the lanes test it: 0 or less is always met, more than the
// draw count never.
std::uint32_t LaneNeed(std::int32_t need, std::int32_t draws) {
    return static_cast<std::uint32_t>(std::clamp(need, 0, draws + 1));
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
    const lanes::TBatchKernel kernel = UsableKernel(path, settings);
    if (kernel == nullptr) {
        for (TTrialTally& tally : tallies) {
            tally = RunTrialOn(path, generator, settings);
        }
        return;
    }
    lanes::TBatchOutput output;
    output.Tallies = tallies.data();
    kernel(generator.State(), static_cast<std::uint32_t>(settings.DrawsPerTrial),
           lanes::MakeLanePlan(settings.PoolSize), tallies.size(), output);
    generator.Advance(DrawsOfTrials(settings, tallies.size()));
}

std::int64_t CountHitsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                         std::int64_t trials) {
    if (trials <= 0) {
        return 0;
    }
    if (settings.DrawsPerTrial <= 0) {
        return IsHit(settings, TTrialTally{}) ? trials : 0;
    }
    const lanes::TBatchKernel kernel = UsableKernel(path, settings);
    if (kernel == nullptr) {
        std::int64_t hits = 0;
        for (std::int64_t i = 0; i < trials; ++i) {
            hits += IsHit(settings, RunTrialOn(path, generator, settings)) ? 1 : 0;
        }
        return hits;
    }
    const std::int32_t draws = settings.DrawsPerTrial;
    lanes::TBatchOutput output;
    output.Needs = {LaneNeed(settings.NeedA, draws), LaneNeed(settings.NeedB, draws), LaneNeed(settings.NeedC, draws)};
    const auto count = static_cast<std::uint64_t>(trials);
    kernel(generator.State(), static_cast<std::uint32_t>(draws), lanes::MakeLanePlan(settings.PoolSize), count, output);
    generator.Advance(DrawsOfTrials(settings, count));
    return static_cast<std::int64_t>(output.Hits);
}

std::int64_t CountHits(TDrawGenerator& generator, const TTrialSettings& settings, std::int64_t trials) {
    if (settings.DrawsPerTrial > MaxSideBySideDraws) {
        std::int64_t hits = 0;
        for (std::int64_t i = 0; i < trials; ++i) {
            hits += IsHit(settings, RunTrial(generator, settings)) ? 1 : 0;
        }
        return hits;
    }
    return CountHitsOn(ChosenEnginePath(), generator, settings, trials);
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
