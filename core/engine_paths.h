// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include "core/draw_generator.h"
#include "core/trial_engine.h"

#include <optional>
#include <span>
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

// Every path built into this program, in priority order, whether or not this
// CPU can run it; Reference is last.
std::span<const TEnginePath> CompiledEnginePaths();

bool CpuHasEnginePath(TEnginePath path);

// Paths built into this program that this CPU can run, fastest first;
// Reference is always last.
std::vector<TEnginePath> SupportedEnginePaths();

// The path named by the environment variable CORVANEL_ENGINE, read once. A name
// that is unknown, or a path this CPU lacks, is reported once on standard
// error and ignored.
std::optional<TEnginePath> ForcedEnginePath();

// Trials shorter than this run the reference loop: setting up the lanes costs
// about as much as 16 plain draws.
inline constexpr std::int32_t MinLaneDraws = 32;

// Below this many draws AVX2's lanes beat AVX-512's on the CPU measured (an
// Intel Xeon: 0.28 against 0.41 ns a draw at 250 draws, about even near 500,
// AVX-512 a fifth ahead from 1000): the wider lanes' set-up and tail are not
// yet paid back.
inline constexpr std::int32_t MinAvx512Draws = 512;

// The path one trial of `draws` draws takes, given the supported paths (in
// priority order, as SupportedEnginePaths gives them) and a forced one. Pure,
// so that trials on several threads can each ask.
TEnginePath ChooseEnginePath(std::int32_t draws, std::span<const TEnginePath> supported,
                             std::optional<TEnginePath> forced);

// The path for long trials on this CPU: ChooseEnginePath for the largest
// draw count, with the supported and forced paths. Decided once.
TEnginePath ChosenEnginePath();

// The path RunTrial takes for a trial of `draws` draws on this CPU.
TEnginePath TrialEnginePath(std::int32_t draws);

// The fastest path for `draws` draws on this CPU, whatever CORVANEL_ENGINE
// forces: for work that is not a run's trials, such as the cycle limit and
// the cycle tables, whose results no path changes.
TEnginePath BestEnginePath(std::int32_t draws);

// One trial on the given path; the reference loop stands in for a path this
// CPU lacks.
TTrialTally RunTrialOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings);

} // namespace corvanel
