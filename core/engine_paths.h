// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/draw_generator.h"
#include "core/trial_engine.h"

#include <optional>
#include <string_view>
#include <vector>

namespace corvanel {

// The ways a trial can be computed. All give the same tally and leave the
// generator in the same state; they differ only in speed.
enum class TEnginePath {
    Reference, // one draw at a time
    Baseline,  // lanes in the build's own vectors (SSE2 on x86-64)
    Avx2,
    Avx512,
};

std::string_view EnginePathName(TEnginePath path);
std::optional<TEnginePath> EnginePathByName(std::string_view name);

// Paths built into this program that this CPU can run, fastest first;
// Reference is always last.
std::vector<TEnginePath> SupportedEnginePaths();

// The path RunTrial uses for long trials: the one named by the environment
// variable CORVANEL_ENGINE if it is supported, else the fastest. Decided once.
TEnginePath ChosenEnginePath();

// The path the last RunTrial call took (short trials take Reference).
TEnginePath LastTrialPath();

// Trials shorter than this run the reference loop: setting up the lanes costs
// about as much as 16 plain draws.
inline constexpr std::int32_t MinLaneDraws = 32;

// One trial on the given path; the reference loop stands in for a path this
// CPU lacks.
TTrialTally RunTrialOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings);

} // namespace corvanel
