// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The draw models' kernels. Chances trials side by side: each vector lane
// jumps to one trial's start and reads its first window of as many reads as
// the trial makes draws, counting the reads below each card's limit and
// below the acceptance. A rejected read is above every limit, so the
// window's counts are the draws it made; the caller then reads the draws the
// rejections left (core/model_trial.cpp). And the deck's loop, one trial at
// a time.
//
// Internal to core: defined in model_kernels.cpp; the engine path table
// (engine_table.h) names the kernels of each path.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/detail/lane_kernel.h"
#include "core/draw_generator.h"
#include "core/model_trial.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvanel::lanes {

// A read of x: one value, below 2^15, or two, first * 2^15 + second, below 2^30.
inline constexpr std::uint32_t OneValueRange = GeneratorValueCount;
inline constexpr std::uint32_t TwoValueRange = GeneratorValueCount * GeneratorValueCount;

// One read from a generator in `state`, as TDrawGenerator::Next reads it;
// `state` is left after the read's last value.
inline std::uint32_t ReadFast(std::uint32_t& state, bool twoValues) {
    state = TDrawGenerator::Step(state);
    const auto first = static_cast<std::uint32_t>(TDrawGenerator::Output(state));
    if (!twoValues) {
        return first;
    }
    state = TDrawGenerator::Step(state);
    return first * OneValueRange + static_cast<std::uint32_t>(TDrawGenerator::Output(state));
}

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

// Trials side by side: at most this many a call, and at most this many in
// one group of a path's lanes (AVX-512's sixteen lanes, four times unrolled).
inline constexpr std::size_t MaxWindowTrials = 256;
inline constexpr std::size_t MaxGroupTrials = 64;

// The jumps from a call's state to the starts of its trials: Trial[j] is j
// strides. Worked out once a batch, so no lane waits on the one before it.
struct TTrialJumps {
    std::array<TGeneratorJump, MaxGroupTrials + 1> Trial{};
};

TTrialJumps TrialJumpsOf(const TGeneratorJump& stride);

// What makes a trial a hit, in the lanes: its unmet needs, the sum of
// max(0, Needs[k] - count of card k), at most Exchanges (0 without an
// exchange: every need met). The needs are kept between 0 and the draws
// plus the exchanges plus one, where the verdicts stay those of
// IsModelHit, so the sums fit a lane; the windows tested are of at most
// MaxSideBySideDraws reads (core/trial_batch.h).
struct THitRule {
    std::array<std::int32_t, 3> Needs{};
    std::int32_t Exchanges = 0;
};

// A call's trials: trial i's tally (of its first window) and its accepted
// reads at index i. Kernels write whole groups: room for MaxWindowTrials.
// A call that tests hits writes Below instead of Tallies: trial i's reads
// below each card's limit at Below[k][i], as the lanes count them.
struct TWindowTrials {
    std::array<TTrialTally, MaxWindowTrials> Tallies{};
    std::array<std::array<std::uint32_t, MaxWindowTrials>, 3> Below{};
    std::array<std::uint32_t, MaxWindowTrials> Accepted{};
    // The hits among the trials that ended in their windows, when tested.
    std::uint32_t Hits = 0;
};

// Counts of `reads` (>= 1) reads by `rule` for each of `count` (at most
// MaxWindowTrials) trials, trial i starting i strides after `state` (the
// state before its first read), then of up to `extraReads` more, each
// counted only while fewer than `reads` were accepted: the reads of a trial
// with a few rejections all fall in one window. A trial whose window ends
// short of `reads` accepted reads ends reads + extraReads reads on. True
// when some trial (or an idle lane past `count`) ended short: only then need
// the caller look through Accepted. With a hit rule the call writes Below
// and Hits, not Tallies: the trials' tallies need not leave the lanes.
using TChanceWindowKernel = bool (*)(std::uint32_t state, const TTrialJumps& jumps, std::size_t count,
                                     std::uint32_t reads, std::uint32_t extraReads, const TDrawRule& rule,
                                     const THitRule* hitRule, TWindowTrials& trials);

// Adds to `counts` those of `reads` (>= 1) consecutive reads by `rule` from
// `state`, one window of one trial in vector lanes, for long windows.
using TChanceLaneKernel = void (*)(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule,
                                   TWindowCounts& counts);

// Deck trials one after another, `stride` apart from `state` (the state
// before the first trial's first read), one tally each.
using TDeckTrialsKernel = void (*)(std::uint32_t state, const TGeneratorJump& stride, const TTrialSettings& settings,
                                   const TDrawModel& model, std::span<TTrialTally> tallies);

bool CountChanceWindowsBaseline(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                                std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule,
                                TWindowTrials& trials);
void CountChanceReadsBaseline(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule, TWindowCounts& counts);
#ifdef CORVANEL_X86_LANES
bool CountChanceWindowsAvx2(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                            std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule,
                            TWindowTrials& trials);
void CountChanceReadsAvx2(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule, TWindowCounts& counts);
bool CountChanceWindowsAvx512(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                              std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule,
                              TWindowTrials& trials);
void CountChanceReadsAvx512(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule, TWindowCounts& counts);
#endif

// The deck's loop, branch-free but for the rare rejection. It has no vector
// form (each draw's limits hang on the cards drawn before it), so every
// vector path's row names this one.
void CountDeckTrials(std::uint32_t state, const TGeneratorJump& stride, const TTrialSettings& settings,
                     const TDrawModel& model, std::span<TTrialTally> tallies);

} // namespace corvanel::lanes
