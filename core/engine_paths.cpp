// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/engine_paths.h"

#include "core/lane_kernel.h"

#include <array>
#include <cstdlib>

namespace corvanel {

namespace {

struct TPathEntry {
    TEnginePath Path;
    std::string_view Name;
    bool (*CpuHasIt)();
    lanes::TLaneKernel Kernel; // null for the reference loop
};

bool Always() { return true; }

#ifdef CORVANEL_X86_LANES
bool HasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif

// In priority order: the first supported entry is the default.
constexpr std::array PathTable{
#ifdef CORVANEL_X86_LANES
    TPathEntry{TEnginePath::Avx512, "avx512", HasAvx512, lanes::CountDrawsAvx512},
    TPathEntry{TEnginePath::Avx2, "avx2", HasAvx2, lanes::CountDrawsAvx2},
#endif
    TPathEntry{TEnginePath::Baseline, "baseline", Always, lanes::CountDrawsBaseline},
    TPathEntry{TEnginePath::Reference, "reference", Always, nullptr},
};

const TPathEntry* FindEntry(TEnginePath path) {
    for (const TPathEntry& entry : PathTable) {
        if (entry.Path == path) {
            return &entry;
        }
    }
    return nullptr;
}

TEnginePath DetectPath() {
    if (const char* forced = std::getenv("CORVANEL_ENGINE")) {
        if (const auto path = EnginePathByName(forced)) {
            if (const TPathEntry* entry = FindEntry(*path); entry && entry->CpuHasIt()) {
                return *path;
            }
        }
    }
    return SupportedEnginePaths().front();
}

// Single-threaded, like the engine itself.
TEnginePath lastTrialPath = TEnginePath::Reference;

TTrialTally RunLanes(lanes::TLaneKernel kernel, TDrawGenerator& generator, const TTrialSettings& settings) {
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    const lanes::TLaneCounts counts = kernel(generator.State(), draws, lanes::MakeLanePlan(settings.PoolSize));
    generator.Advance(draws);
    // Each count is at most the draw count, which is at most INT32_MAX.
    const auto above0 = static_cast<std::int32_t>(counts.Above[0]);
    const auto above1 = static_cast<std::int32_t>(counts.Above[1]);
    const auto above2 = static_cast<std::int32_t>(counts.Above[2]);
    return {settings.DrawsPerTrial - above0, above0 - above1, above1 - above2};
}

} // namespace

std::string_view EnginePathName(TEnginePath path) {
    const TPathEntry* entry = FindEntry(path);
    return entry ? entry->Name : "unknown";
}

std::optional<TEnginePath> EnginePathByName(std::string_view name) {
    for (const TPathEntry& entry : PathTable) {
        if (entry.Name == name) {
            return entry.Path;
        }
    }
    return std::nullopt;
}

std::vector<TEnginePath> SupportedEnginePaths() {
    std::vector<TEnginePath> paths;
    for (const TPathEntry& entry : PathTable) {
        if (entry.CpuHasIt()) {
            paths.push_back(entry.Path);
        }
    }
    return paths;
}

TEnginePath ChosenEnginePath() {
    static const TEnginePath chosen = DetectPath();
    return chosen;
}

TEnginePath LastTrialPath() {
    return lastTrialPath;
}

TTrialTally RunTrialOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings) {
    // A path this CPU lacks would fault on its first instruction; the
    // reference loop gives the same result.
    const TPathEntry* entry = FindEntry(path);
    if (entry == nullptr || entry->Kernel == nullptr || !entry->CpuHasIt() || settings.DrawsPerTrial <= 0) {
        return RunTrialReference(generator, settings);
    }
    return RunLanes(entry->Kernel, generator, settings);
}

TTrialTally RunTrial(TDrawGenerator& generator, const TTrialSettings& settings) {
    lastTrialPath = settings.DrawsPerTrial < MinLaneDraws ? TEnginePath::Reference : ChosenEnginePath();
    return RunTrialOn(lastTrialPath, generator, settings);
}

} // namespace corvanel
