#pragma once

// Trials side by side: each vector lane runs one whole trial. Lane j of a
// group of G lanes starts at the generator's jump to trial j, all lanes step
// together, and after a trial each lane jumps on by G - 1 trials to its next
// one. Short trials thus get the vector speed that lanes within one trial only
// reach for long ones.
//
// Internal to core: used by batch_kernels.cpp and trial_batch.cpp only.

#include "core/lane_kernel.h"
#include "core/trial_engine.h"

#include <cstddef>
#include <cstdint>

namespace corvanel::lanes {

// Value keys count in 16-bit halves, and the hit test compares them with
// thresholds up to one past the draw count, so a trial may not be longer.
inline constexpr std::uint32_t MaxBatchLaneDraws = 0x7FFFu;

// What a batch kernel gives: each trial's tally, or, with no tallies asked
// for, only the number of hits (a run without its lines needs no more).
struct TBatchOutput {
    TTrialTally* Tallies = nullptr;
    // The thresholds of the hit test, each clamped to 0..draws + 1, which
    // decides the same for counts from 0 to draws.
    std::array<std::uint32_t, 3> Needs{};
    std::uint64_t Hits = 0;
};

// `count` consecutive trials of `draws` draws (1..MaxBatchLaneDraws) each, the
// first starting from a generator in `state`. The caller advances its own
// generator.
using TBatchKernel = void (*)(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, std::size_t count,
                              TBatchOutput& output);

#ifdef CORVANEL_X86_LANES
void CountTrialsAvx512(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, std::size_t count,
                       TBatchOutput& output);
void CountTrialsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, std::size_t count,
                     TBatchOutput& output);
#endif
void CountTrialsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, std::size_t count,
                         TBatchOutput& output);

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
                                               std::size_t count, TBatchOutput& output) {
    using TWord = typename TIsa::TWord;
    using TKind = TKeyKind<TIsa, KeyIsValue>;
    using TKey = typename TKind::TKey;
    using TElement = typename TKind::TElement;
    using TSignedKey = typename TKind::TSignedKey;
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
    TKey needs[3];
    for (std::size_t x = 0; x < 3; ++x) {
        limits.Limit[x] = TKey{} + static_cast<TElement>(plan.Limits[x] ^ TKind::Bias);
        needs[x] = TKey{} + static_cast<TElement>(output.Needs[x]);
    }
    const TKey drawCount = TKey{} + static_cast<TElement>(draws);

    // Which trial of the group each element of key vector k counts.
    constexpr std::size_t perKey = sizeof(TKey) / sizeof(TElement);
    static constexpr auto trialOfElement = [] {
        std::array<std::array<TElement, perKey>, TKind::KeysPerBlock> trials{};
        for (std::size_t k = 0; k < trials.size(); ++k) {
            for (std::size_t e = 0; e < perKey; ++e) {
                const std::size_t vector = KeyIsValue ? 2 * k + e % 2 : k;
                const std::size_t lane = KeyIsValue ? e / 2 : e;
                trials[k][e] = static_cast<TElement>(vector * lanes + lane);
            }
        }
        return trials;
    }();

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

        const std::size_t done = std::min(group, count - first);
        if (output.Tallies == nullptr) {
            // The hit test on whole vectors; lanes past the last trial do not count.
            const TKey doneKey = TKey{} + static_cast<TElement>(done);
            TSignedKey hitCounts{};
            for (std::size_t k = 0; k < TKind::KeysPerBlock; ++k) {
                const TKey* above = counters.Above[k];
                TSignedKey hit = (TSignedKey)(drawCount - above[0] >= needs[0]) &
                                 (TSignedKey)(above[0] - above[1] >= needs[1]) &
                                 (TSignedKey)(above[1] - above[2] >= needs[2]);
                if (done < group) {
                    TKey trial;
                    std::memcpy(&trial, trialOfElement[k].data(), sizeof(trial));
                    hit &= (TSignedKey)(trial < doneKey);
                }
                hitCounts -= hit;
            }
            TElement elements[perKey];
            std::memcpy(elements, &hitCounts, sizeof(elements));
            for (const TElement hits : elements) {
                output.Hits += hits;
            }
            continue;
        }

        // Key vector k holds the lanes of state vectors 2k and 2k + 1 in its
        // low and high halves (value keys), or of state vector k (product keys).
        TElement above[TKind::KeysPerBlock][3][perKey];
        static_assert(sizeof(above) == sizeof(counters.Above));
        std::memcpy(above, counters.Above, sizeof(above));
        for (std::size_t j = 0; j < done; ++j) {
            const std::size_t vector = j / lanes;
            const std::size_t lane = j % lanes;
            const std::size_t k = KeyIsValue ? vector / 2 : vector;
            const std::size_t e = KeyIsValue ? 2 * lane + vector % 2 : lane;
            output.Tallies[first + j] = TallyFromAbove(draws, above[k][0][e], above[k][1][e], above[k][2][e]);
        }
    }
}

} // namespace corvanel::lanes
