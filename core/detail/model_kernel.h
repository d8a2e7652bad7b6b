// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Chances trials side by side: each vector lane reads one trial's first
// window of as many reads as the trial makes draws, and counts the reads
// below each card's limit and below the acceptance. A rejected read is above
// every limit, so the window's counts are the draws it made; the caller then
// reads the draws the rejections left (core/model_trial.cpp).
//
// Internal to core: defined in model_kernels.cpp, reached through
// ChanceWindowKernel by model_trial.cpp.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/engine_paths.h"
#include "core/model_trial.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvanel::lanes {

struct TWindowCounts {
    std::array<std::uint32_t, 3> Below{};
    std::uint32_t Accepted = 0;
};

// The tally of accepted reads whose counts are these.
inline TTrialTally TallyFromBelow(const TWindowCounts& counts) {
    // Each count is at most the draw count, which fits a signed 32-bit count.
    return {static_cast<std::int32_t>(counts.Below[0]), static_cast<std::int32_t>(counts.Below[1] - counts.Below[0]),
            static_cast<std::int32_t>(counts.Below[2] - counts.Below[1])};
}

// Counts of `reads` (>= 1) reads by `rule` from each of `count` starting
// states (the state before a trial's first read), then of up to `extraReads`
// more, each counted only while fewer than `reads` were accepted: the reads
// of a trial with a few rejections all fall in one window. A trial whose
// window ends short of `reads` accepted reads ends reads + extraReads reads on.
using TChanceWindowKernel = void (*)(const std::uint32_t* starts, std::size_t count, std::uint32_t reads,
                                     std::uint32_t extraReads, const TDrawRule& rule, TWindowCounts* counts);

// The kernel of a path this CPU has; null for Reference or a path it lacks.
TChanceWindowKernel ChanceWindowKernel(TEnginePath path);

} // namespace corvanel::lanes
