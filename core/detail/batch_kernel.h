// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Trials side by side: each vector lane runs one whole trial. Lane j of a
// group of G lanes starts at the generator's jump to trial j, all lanes step
// together, and after a trial each lane jumps on by G - 1 trials to its next
// one. Short trials thus get the vector speed that lanes within one trial only
// reach for long ones.
//
// Internal to core: the kernels are defined in lane_kernels.cpp and reached
// through the engine paths' table (engine_table.h) by trial_batch.cpp.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/detail/lane_kernel.h"
#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>

namespace corvanel::lanes {

// Value keys count in 16-bit halves, so a trial may not be longer than this.
inline constexpr std::uint32_t MaxBatchLaneDraws = 0xFFFFu;

// Tallies of `count` consecutive trials of `draws` draws (1..MaxBatchLaneDraws)
// each, the first starting from a generator in `state`. The caller advances
// its own generator.
using TBatchKernel = void (*)(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, TTrialTally* tallies,
                              std::size_t count);

#ifdef CORVANEL_X86_LANES
void CountTrialsAvx512(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, TTrialTally* tallies,
                       std::size_t count);
void CountTrialsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, TTrialTally* tallies,
                     std::size_t count);
#endif
void CountTrialsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, TTrialTally* tallies,
                         std::size_t count);

// The tally of a trial from its counts of draws above each card index.
inline TTrialTally TallyFromAbove(std::uint32_t draws, std::uint32_t above0, std::uint32_t above1,
                                  std::uint32_t above2) {
    // Each count is at most the draw count, which fits a signed 32-bit count.
    return {static_cast<std::int32_t>(draws - above0), static_cast<std::int32_t>(above0 - above1),
            static_cast<std::int32_t>(above1 - above2)};
}

// One instruction set's whole count. Every key vector has a counter set of its
// own (CounterSets >= Unroll), so each lane's counts stay its own trial's.
template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline void CountTrials(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan,
                                               TTrialTally* tallies, std::size_t count) {
    using TWord = typename TIsa::TWord;
    using TKind = TKeyKind<TIsa, KeyIsValue>;
    using TKey = typename TKind::TKey;
    using TElement = typename TKind::TElement;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::size_t group = TIsa::StreamCount;
    static_assert(TKind::Sets == TKind::KeysPerBlock);

    constexpr TGeneratorJump step = GeneratorJump(1);
    const TGeneratorJump toNextGroup = GeneratorJump(std::uint64_t{group - 1} * draws);

    const TWord zero{};
    const TWord stepMul = zero + step.Mul;
    const TWord stepAdd = zero + step.Add * 2u;
    const TWord groupMul = zero + toNextGroup.Mul;
    const TWord groupAdd = zero + toNextGroup.Add * 2u;
    const TWord pool = zero + plan.Pool;
    TKeyLimits<TIsa, KeyIsValue> limits;
    for (std::size_t x = 0; x < 3; ++x) {
        limits.Limit[x] = TKey{} + static_cast<TElement>(plan.Limits[x] ^ TKind::Bias);
    }

    // Lane j starts at the state of the first draw of trial j, doubled as in
    // the lanes within a trial.
    TWord doubled[unroll];
    {
        std::uint32_t starts[group];
        for (std::size_t j = 0; j < group; ++j) {
            starts[j] = GeneratorJump(std::uint64_t{j} * draws + 1u).Apply(state) * 2u;
        }
        for (std::size_t u = 0; u < unroll; ++u) {
            LoadVec(doubled[u], &starts[u * lanes]);
        }
    }

    for (std::size_t first = 0; first < count; first += group) {
        TKeyCounters<TIsa, KeyIsValue> counters;
        for (std::uint32_t draw = 0; draw < draws; ++draw) {
            CountBlock<TIsa, KeyIsValue>(counters, doubled, pool, limits);
            for (std::size_t u = 0; u < unroll; ++u) {
                doubled[u] = doubled[u] * stepMul + stepAdd;
            }
        }
        for (std::size_t u = 0; u < unroll; ++u) {
            doubled[u] = doubled[u] * groupMul + groupAdd;
        }

        // Key vector k holds the lanes of state vectors 2k and 2k + 1 in its
        // low and high halves (value keys), or of state vector k (product keys).
        constexpr std::size_t perKey = sizeof(TKey) / sizeof(TElement);
        TElement above[TKind::KeysPerBlock][3][perKey];
        static_assert(sizeof(above) == sizeof(counters.Above));
        std::memcpy(above, counters.Above, sizeof(above));
        const std::size_t done = std::min(group, count - first);
        for (std::size_t j = 0; j < done; ++j) {
            const std::size_t vector = j / lanes;
            const std::size_t lane = j % lanes;
            const std::size_t k = KeyIsValue ? vector / 2 : vector;
            const std::size_t e = KeyIsValue ? 2 * lane + vector % 2 : lane;
            tallies[first + j] = TallyFromAbove(draws, above[k][0][e], above[k][1][e], above[k][2][e]);
        }
    }
}

} // namespace corvanel::lanes
