// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/detail/model_kernel.h"

#include "core/draw_generator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace corvanel::lanes {

namespace {

// Lanes keep doubled states, as the pool's kernels do: bit 31 of the state
// never reaches a value, and the value is then a plain shift by 17.
template <typename TVectors, std::size_t UnrollCount, bool MaskedCompare>
struct TModelIsa {
    using TWord = typename TVectors::TWord;
    using TSigned = typename TVectors::TSigned;
    static constexpr std::size_t Lanes = sizeof(TWord) / sizeof(std::uint32_t);
    static constexpr std::size_t Unroll = UnrollCount;
    static constexpr bool Masked = MaskedCompare;
};

// Reads are below 2^30, so a signed compare serves where no unsigned one exists.
// Unsigned: the lanes compare raw states (see RawLimit).
template <typename TIsa, bool Unsigned = false>
[[gnu::always_inline]] inline void CountBelow(typename TIsa::TWord& count, const typename TIsa::TSigned& x,
                                              const typename TIsa::TSigned& limit) {
    using TWord = typename TIsa::TWord;
    if constexpr (Unsigned) {
        static_assert(TIsa::Masked);
        count = (TWord)x < (TWord)limit ? count + 1u : count;
    } else if constexpr (TIsa::Masked) {
        count = x < limit ? count + 1u : count;
    } else {
        count -= (TWord)(x < limit);
    }
}

// A one-value read x is a doubled state shifted down by 17, and a doubled
// state is even: x < limit just when the state is below limit * 2^17, or
// below 2^32 - 1 for a limit of 2^15. So the lanes that have an unsigned
// compare skip the shift.
constexpr std::uint32_t RawLimit(std::uint32_t limit) {
    return limit >= OneValueRange ? 0xFFFFFFFFu : limit << 17;
}

// The limits a window counts: the first Cards cards' and the acceptance (3).
template <std::size_t Cards>
inline constexpr auto CountedLimits = [] {
    std::array<std::size_t, Cards + 1> limits{};
    for (std::size_t k = 0; k < Cards; ++k) {
        limits[k] = k;
    }
    limits[Cards] = 3;
    return limits;
}();

// Three vectors of N lanes, a, b, c, as N rows {a, b, c} in three vectors:
// part p holds lanes p * N .. p * N + N - 1 of the rows laid end to end.
template <std::size_t N, std::size_t Part>
struct TRowLanes {
    static constexpr std::size_t Row(std::size_t i) { return (Part * N + i) / 3; }
    static constexpr std::size_t Field(std::size_t i) { return (Part * N + i) % 3; }
    // From a (index t) and b (index N + t); the c fields are filled next.
    static constexpr int FromAB(std::size_t i) {
        return static_cast<int>(Field(i) == 0 ? Row(i) : Field(i) == 1 ? N + Row(i) : 0);
    }
    static constexpr int WithC(std::size_t i) { return static_cast<int>(Field(i) == 2 ? N + Row(i) : i); }
};

template <std::size_t Part, typename TWord, std::size_t... I>
[[gnu::always_inline]] inline void RowPart(const TWord& a, const TWord& b, const TWord& c, TWord& out,
                                           std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(I);
    const TWord ab = __builtin_shufflevector(a, b, TRowLanes<n, Part>::FromAB(I)...);
    out = __builtin_shufflevector(ab, c, TRowLanes<n, Part>::WithC(I)...);
}

// Adds the unmet part of a need, max(0, need - count), to `sum`; counts and
// needs are far below 2^31. Through a reference, as in CountWindows.
template <typename TIsa>
[[gnu::always_inline]] inline void AddUnmet(typename TIsa::TSigned& sum, const typename TIsa::TSigned& need,
                                            const typename TIsa::TWord& count) {
    const typename TIsa::TSigned unmet = need - (typename TIsa::TSigned)count;
    sum += unmet > 0 ? unmet : 0;
}

// Lane j of a group holds trial j of the group.
template <std::size_t Group>
inline constexpr auto GroupLaneIndices = [] {
    std::array<std::int32_t, Group> indices{};
    for (std::size_t j = 0; j < Group; ++j) {
        indices[j] = static_cast<std::int32_t>(j);
    }
    return indices;
}();

// Cards: how many of A, B, C have limits of their own (1 .. 3); a card whose
// limit is the one before it counts the same reads, so it takes that count.
// Hits: the trials are tested by `hitRule` in the lanes (TChanceWindowKernel).
template <typename TIsa, bool TwoValues, std::size_t Cards, bool Hits>
[[gnu::always_inline]] inline bool CountWindows(std::uint32_t state, const TTrialJumps& jumps, std::size_t count,
                                                std::uint32_t reads, std::uint32_t extraReads, const TDrawRule& rule,
                                                const THitRule* hitRule, TWindowTrials& trials) {
    static_assert(sizeof(TTrialTally) == 3 * sizeof(std::uint32_t));
    using TWord = typename TIsa::TWord;
    using TSigned = typename TIsa::TSigned;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::size_t group = lanes * unroll;
    static_assert(group <= MaxGroupTrials && MaxWindowTrials % group == 0);

    const TWord zero{};
    const TWord mul = zero + TDrawGenerator::Multiplier;
    const TWord add = zero + TDrawGenerator::Increment * 2u;
    const TWord highMask = zero + 0x3FFF8000u; // the first value's 15 bits, shifted up by 15
    // One value a read, compared as a raw state where the lanes can.
    constexpr bool raw = TIsa::Masked && !TwoValues;
    const auto limitOf = [](std::uint32_t limit) { return raw ? RawLimit(limit) : limit; };
    TSigned limits[4];
    for (std::size_t k = 0; k < 3; ++k) {
        limits[k] = (TSigned)(zero + limitOf(rule.Below[k]));
    }
    limits[3] = (TSigned)(zero + limitOf(rule.Accept));
    const TSigned target = (TSigned)(zero + reads);
    // Lane j of a group starts j strides after the group's state.
    TWord startMuls[unroll];
    TWord startAdds[unroll];
    {
        std::uint32_t muls[group];
        std::uint32_t adds[group];
        for (std::size_t j = 0; j < group; ++j) {
            muls[j] = jumps.Trial[j].Mul;
            adds[j] = jumps.Trial[j].Add * 2u;
        }
        std::memcpy(startMuls, muls, sizeof(startMuls));
        std::memcpy(startAdds, adds, sizeof(startAdds));
    }
    const TGeneratorJump groupJump = jumps.Trial[group];
    TWord unended{};
    TSigned needs[3]{};
    TSigned hitBound{};
    TSigned laneIndices[unroll]{};
    TWord hits{};
    if constexpr (Hits) {
        for (std::size_t k = 0; k < 3; ++k) {
            needs[k] = (TSigned)(zero + static_cast<std::uint32_t>(hitRule->Needs[k]));
        }
        // Unmet needs below Exchanges + 1.
        hitBound = (TSigned)(zero + static_cast<std::uint32_t>(hitRule->Exchanges + 1));
        std::memcpy(laneIndices, GroupLaneIndices<group>.data(), sizeof(laneIndices));
    }

    for (std::size_t first = 0; first < count; first += group) {
        TWord doubled[unroll];
        const TWord start = zero + state * 2u;
        for (std::size_t u = 0; u < unroll; ++u) {
            doubled[u] = startMuls[u] * start + startAdds[u];
        }
        state = groupJump.Apply(state);
        // Writes through a reference: a vector returned by value would change
        // the default target's ABI (-Wpsabi).
        const auto read = [&](std::size_t u, TSigned& x) {
            if constexpr (TwoValues) {
                const TWord firstState = doubled[u] * mul + add;
                doubled[u] = firstState * mul + add;
                x = (TSigned)(((firstState >> 2) & highMask) | (doubled[u] >> 17));
            } else {
                doubled[u] = doubled[u] * mul + add;
                x = (TSigned)(raw ? doubled[u] : doubled[u] >> 17);
            }
        };
        // Set lane by lane: braces here would clear the counters through memory.
        TWord below[unroll][4];
        for (std::size_t u = 0; u < unroll; ++u) {
            for (std::size_t k = 0; k < 4; ++k) {
                below[u][k] = zero;
            }
        }
        for (std::uint32_t r = 0; r < reads; ++r) {
            for (std::size_t u = 0; u < unroll; ++u) {
                TSigned x;
                read(u, x);
                for (const std::size_t k : CountedLimits<Cards>) {
                    CountBelow<TIsa, raw>(below[u][k], x, limits[k]);
                }
            }
        }
        for (std::uint32_t r = 0; r < extraReads; ++r) {
            for (std::size_t u = 0; u < unroll; ++u) {
                TSigned x;
                read(u, x);
                // A trial done drawing reads x as 2^31 - 1 (a raw state as
                // 2^32 - 1), above every limit.
                const TWord drawing = (TWord)((TSigned)below[u][3] < target);
                const TSigned counted = (TSigned)((TWord)x | (raw ? ~drawing : ~drawing >> 1));
                for (const std::size_t k : CountedLimits<Cards>) {
                    CountBelow<TIsa, raw>(below[u][k], counted, limits[k]);
                }
            }
        }
        // Lanes past `count` ran trials of no one; `trials` has room for them.
        const TSigned inGroup = (TSigned)(zero + static_cast<std::uint32_t>(std::min(count - first, group)));
        for (std::size_t u = 0; u < unroll; ++u) {
            for (std::size_t k = Cards; k < 3; ++k) {
                below[u][k] = below[u][Cards - 1];
            }
            const std::size_t at = first + u * lanes;
            const TWord b = below[u][1] - below[u][0];
            const TWord c = below[u][2] - below[u][1];
            if constexpr (Hits) {
                for (std::size_t k = 0; k < 3; ++k) {
                    std::memcpy(&trials.Below[k][at], &below[u][k], sizeof(TWord));
                }
                TSigned unmet{};
                AddUnmet<TIsa>(unmet, needs[0], below[u][0]);
                AddUnmet<TIsa>(unmet, needs[1], b);
                AddUnmet<TIsa>(unmet, needs[2], c);
                // Only a trial that ended in its window has its tally here:
                // one short of its draws, and an idle lane, are pushed past
                // every bound (sums, not masks: without AVX-512 DQ a mask
                // made a vector is taken apart lane by lane).
                unmet += (TSigned)(target - (TSigned)below[u][3]) << 16;
                if (first + group > count) {
                    unmet += ((inGroup - 1 - laneIndices[u]) >> 31) & (1 << 20);
                }
                CountBelow<TIsa>(hits, unmet, hitBound);
            } else {
                TWord rows[3];
                RowPart<0>(below[u][0], b, c, rows[0], std::make_index_sequence<lanes>{});
                RowPart<1>(below[u][0], b, c, rows[1], std::make_index_sequence<lanes>{});
                RowPart<2>(below[u][0], b, c, rows[2], std::make_index_sequence<lanes>{});
                std::memcpy(&trials.Tallies[at], rows, sizeof(rows));
            }
            std::memcpy(&trials.Accepted[at], &below[u][3], sizeof(TWord));
            unended |= below[u][3] ^ (TWord)target;
        }
    }
    if constexpr (Hits) {
        std::uint32_t laneHits[lanes];
        std::memcpy(laneHits, &hits, sizeof(laneHits));
        trials.Hits = 0;
        for (const std::uint32_t lane : laneHits) {
            trials.Hits += lane;
        }
    }
    std::uint32_t ended[lanes];
    std::memcpy(ended, &unended, sizeof(ended));
    return std::any_of(std::begin(ended), std::end(ended), [](std::uint32_t lane) { return lane != 0; });
}

// Lane j starts at the first value of read j: perRead * j + 1 steps on from
// the window's state.
template <typename TIsa, std::uint32_t PerRead>
struct TLaneStarts {
    static constexpr std::size_t Streams = TIsa::Lanes * TIsa::Unroll;
    static constexpr auto Muls = [] {
        std::array<std::uint32_t, Streams> muls{};
        for (std::size_t j = 0; j < Streams; ++j)
            muls[j] = GeneratorJump(PerRead * j + 1).Mul;
        return muls;
    }();
    static constexpr auto Adds = [] {
        std::array<std::uint32_t, Streams> adds{};
        for (std::size_t j = 0; j < Streams; ++j)
            adds[j] = GeneratorJump(PerRead * j + 1).Add * 2u;
        return adds;
    }();
    static constexpr auto Indices = [] {
        std::array<std::uint32_t, Streams> indices{};
        for (std::size_t j = 0; j < Streams; ++j)
            indices[j] = static_cast<std::uint32_t>(j);
        return indices;
    }();
};

// One window of `reads` reads in lanes: lane j takes reads j, j + K, j + 2K,
// ... of the K streams, stepping with the jump over K reads. Every read
// counts: the order of a window's reads does not matter to its counts.
template <typename TIsa, bool TwoValues>
[[gnu::always_inline]] inline void CountReadsInLanes(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule,
                                                     TWindowCounts& counts) {
    using TWord = typename TIsa::TWord;
    using TSigned = typename TIsa::TSigned;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::uint32_t perRead = TwoValues ? 2u : 1u;
    using TStarts = TLaneStarts<TIsa, perRead>;
    constexpr std::uint32_t streams = static_cast<std::uint32_t>(TStarts::Streams);
    constexpr TGeneratorJump blockJump = GeneratorJump(std::uint64_t{streams} * perRead);

    const TWord zero{};
    const TWord mul = zero + TDrawGenerator::Multiplier;
    const TWord add = zero + TDrawGenerator::Increment * 2u;
    const TWord blockMul = zero + blockJump.Mul;
    const TWord blockAdd = zero + blockJump.Add * 2u;
    const TWord highMask = zero + 0x3FFF8000u;
    TSigned limits[4];
    for (std::size_t k = 0; k < 3; ++k) {
        limits[k] = (TSigned)(zero + rule.Below[k]);
    }
    limits[3] = (TSigned)(zero + rule.Accept);

    TWord doubled[unroll];
    for (std::size_t u = 0; u < unroll; ++u) {
        TWord muls;
        TWord adds;
        std::memcpy(&muls, &TStarts::Muls[u * lanes], sizeof(muls));
        std::memcpy(&adds, &TStarts::Adds[u * lanes], sizeof(adds));
        doubled[u] = muls * (state * 2u) + adds;
    }
    const auto read = [&](std::size_t u, TSigned& x) {
        if constexpr (TwoValues) {
            const TWord second = doubled[u] * mul + add;
            x = (TSigned)(((doubled[u] >> 2) & highMask) | (second >> 17));
        } else {
            x = (TSigned)(doubled[u] >> 17);
        }
        doubled[u] = doubled[u] * blockMul + blockAdd;
    };
    TWord below[unroll][4]{};
    const std::uint32_t blocks = reads / streams;
    for (std::uint32_t b = 0; b < blocks; ++b) {
        for (std::size_t u = 0; u < unroll; ++u) {
            TSigned x;
            read(u, x);
            for (std::size_t k = 0; k < 4; ++k) {
                CountBelow<TIsa>(below[u][k], x, limits[k]);
            }
        }
    }
    // The last reads: lanes past them read x as 2^31 - 1, above every limit.
    const TSigned tail = (TSigned)(zero + (reads - blocks * streams));
    for (std::size_t u = 0; u < unroll; ++u) {
        TSigned x;
        read(u, x);
        TSigned indices;
        std::memcpy(&indices, &TStarts::Indices[u * lanes], sizeof(indices));
        const TWord reading = (TWord)(indices < tail);
        const TSigned counted = (TSigned)((TWord)x | (~reading >> 1));
        for (std::size_t k = 0; k < 4; ++k) {
            CountBelow<TIsa>(below[u][k], counted, limits[k]);
        }
    }
    std::uint32_t out[unroll][4][lanes];
    static_assert(sizeof(out) == sizeof(below));
    std::memcpy(out, below, sizeof(out));
    for (std::size_t u = 0; u < unroll; ++u) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            for (std::size_t k = 0; k < 3; ++k) {
                counts.Below[k] += out[u][k][lane];
            }
            counts.Accepted += out[u][3][lane];
        }
    }
}

template <typename TIsa>
[[gnu::always_inline]] inline void CountReadsInLanesOf(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule,
                                                       TWindowCounts& counts) {
    if (rule.TwoValues) {
        CountReadsInLanes<TIsa, true>(state, reads, rule, counts);
    } else {
        CountReadsInLanes<TIsa, false>(state, reads, rule, counts);
    }
}

template <typename TIsa, std::size_t Cards, bool Hits>
[[gnu::always_inline]] inline bool
CountWindowsOfCards(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                    std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule, TWindowTrials& trials) {
    return rule.TwoValues
        ? CountWindows<TIsa, true, Cards, Hits>(state, jumps, count, reads, extraReads, rule, hitRule, trials)
        : CountWindows<TIsa, false, Cards, Hits>(state, jumps, count, reads, extraReads, rule, hitRule, trials);
}

template <typename TIsa, bool Hits>
[[gnu::always_inline]] inline bool
CountWindowsWith(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                 std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule, TWindowTrials& trials) {
    if (rule.Below[2] != rule.Below[1]) {
        return CountWindowsOfCards<TIsa, 3, Hits>(state, jumps, count, reads, extraReads, rule, hitRule, trials);
    }
    if (rule.Below[1] != rule.Below[0]) {
        return CountWindowsOfCards<TIsa, 2, Hits>(state, jumps, count, reads, extraReads, rule, hitRule, trials);
    }
    return CountWindowsOfCards<TIsa, 1, Hits>(state, jumps, count, reads, extraReads, rule, hitRule, trials);
}

template <typename TIsa>
[[gnu::always_inline]] inline bool CountWindowsOf(std::uint32_t state, const TTrialJumps& jumps, std::size_t count,
                                                  std::uint32_t reads, std::uint32_t extraReads, const TDrawRule& rule,
                                                  const THitRule* hitRule, TWindowTrials& trials) {
    return hitRule != nullptr
        ? CountWindowsWith<TIsa, true>(state, jumps, count, reads, extraReads, rule, hitRule, trials)
        : CountWindowsWith<TIsa, false>(state, jumps, count, reads, extraReads, rule, hitRule, trials);
}

struct TVectors16 {
    using TWord [[gnu::vector_size(16)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(16)]] = std::int32_t;
};

#ifdef CORVANEL_X86_LANES
struct TVectors32 {
    using TWord [[gnu::vector_size(32)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(32)]] = std::int32_t;
};

struct TVectors64 {
    using TWord [[gnu::vector_size(64)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(64)]] = std::int32_t;
};
#endif

// A deck's per-draw reading: its scale and acceptance depend on the draw
// index alone, so a batch works them out once.
struct TDeckStep {
    std::uint32_t Scale = 1;
    std::uint32_t Accept = 0;
};

TDeckStep DeckStepOf(std::int32_t remaining) {
    const auto left = static_cast<std::uint32_t>(remaining);
    const std::uint32_t range = left > OneValueRange ? TwoValueRange : OneValueRange;
    const std::uint32_t scale = range / left;
    return {scale, scale * left};
}

struct TDeckPlan {
    std::int32_t Deck = 0;
    std::int32_t Draws = 0;
    std::array<std::int32_t, 3> Copies{};
    std::vector<TDeckStep> Steps; // one per draw
};

TDeckPlan MakeDeckPlan(const TTrialSettings& settings, const TDrawModel& model) {
    TDeckPlan plan{settings.PoolSize, std::max(settings.DrawsPerTrial, 0), model.Copies, {}};
    plan.Steps.reserve(static_cast<std::size_t>(plan.Draws));
    for (std::int32_t i = 0; i < plan.Draws; ++i) {
        plan.Steps.push_back(DeckStepOf(plan.Deck - i));
    }
    return plan;
}

// Branch-free but for the rare rejection: the card's limits are products of
// the copies left, and the copies fall by the card drawn.
template <typename TStepAt>
TTrialTally DeckTrialFast(std::uint32_t state, std::int32_t deck, std::int32_t draws,
                          const std::array<std::int32_t, 3>& copies, TStepAt stepAt) {
    auto a = static_cast<std::uint32_t>(copies[0]);
    auto ab = a + static_cast<std::uint32_t>(copies[1]);
    auto abc = ab + static_cast<std::uint32_t>(copies[2]);
    std::uint32_t drawnA = 0;
    std::uint32_t drawnAB = 0;
    std::uint32_t drawnABC = 0;
    for (std::int32_t i = 0; i < draws; ++i) {
        const TDeckStep step = stepAt(i);
        const bool twoValues = deck - i > static_cast<std::int32_t>(OneValueRange);
        std::uint32_t x = ReadFast(state, twoValues);
        while (x >= step.Accept) {
            x = ReadFast(state, twoValues);
        }
        const std::uint32_t isA = x < a * step.Scale ? 1u : 0u;
        const std::uint32_t isAB = x < ab * step.Scale ? 1u : 0u;
        const std::uint32_t isABC = x < abc * step.Scale ? 1u : 0u;
        // A drawn card leaves its own and every later cumulative count.
        a -= isA;
        ab -= isAB;
        abc -= isABC;
        drawnA += isA;
        drawnAB += isAB;
        drawnABC += isABC;
    }
    return {static_cast<std::int32_t>(drawnA), static_cast<std::int32_t>(drawnAB - drawnA),
            static_cast<std::int32_t>(drawnABC - drawnAB)};
}

TTrialTally DeckTrialFast(std::uint32_t state, const TDeckPlan& plan) {
    return DeckTrialFast(state, plan.Deck, plan.Draws, plan.Copies,
                         [&plan](std::int32_t i) { return plan.Steps[static_cast<std::size_t>(i)]; });
}

// A batch's deck plan holds a step per draw; longer trials work each out.
constexpr std::int32_t MaxPlannedDeckDraws = 1 << 16;

} // namespace

TTrialJumps TrialJumpsOf(const TGeneratorJump& stride) {
    TTrialJumps jumps;
    for (std::size_t j = 1; j < jumps.Trial.size(); ++j) {
        const TGeneratorJump& before = jumps.Trial[j - 1];
        jumps.Trial[j] = {stride.Mul * before.Mul, stride.Apply(before.Add)};
    }
    return jumps;
}

bool CountChanceWindowsBaseline(std::uint32_t state, const TTrialJumps& jumps, std::size_t count, std::uint32_t reads,
                                std::uint32_t extraReads, const TDrawRule& rule, const THitRule* hitRule,
                                TWindowTrials& trials) {
    return CountWindowsOf<TModelIsa<TVectors16, 2, false>>(state, jumps, count, reads, extraReads, rule, hitRule,
                                                           trials);
}

void CountChanceReadsBaseline(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule, TWindowCounts& counts) {
    CountReadsInLanesOf<TModelIsa<TVectors16, 2, false>>(state, reads, rule, counts);
}

#ifdef CORVANEL_X86_LANES

// Sixteen registers: two state vectors and their eight counters.
[[gnu::target("avx2")]] bool CountChanceWindowsAvx2(std::uint32_t state, const TTrialJumps& jumps, std::size_t count,
                                                    std::uint32_t reads, std::uint32_t extraReads,
                                                    const TDrawRule& rule, const THitRule* hitRule,
                                                    TWindowTrials& trials) {
    return CountWindowsOf<TModelIsa<TVectors32, 2, false>>(state, jumps, count, reads, extraReads, rule, hitRule,
                                                           trials);
}

// Thirty-two registers: four state vectors and their sixteen counters.
[[gnu::target("avx512f,avx512bw")]] bool CountChanceWindowsAvx512(std::uint32_t state, const TTrialJumps& jumps,
                                                                  std::size_t count, std::uint32_t reads,
                                                                  std::uint32_t extraReads, const TDrawRule& rule,
                                                                  const THitRule* hitRule, TWindowTrials& trials) {
    return CountWindowsOf<TModelIsa<TVectors64, 4, true>>(state, jumps, count, reads, extraReads, rule, hitRule,
                                                          trials);
}
[[gnu::target("avx2")]] void CountChanceReadsAvx2(std::uint32_t state, std::uint32_t reads, const TDrawRule& rule,
                                                  TWindowCounts& counts) {
    CountReadsInLanesOf<TModelIsa<TVectors32, 2, false>>(state, reads, rule, counts);
}

[[gnu::target("avx512f,avx512bw")]] void CountChanceReadsAvx512(std::uint32_t state, std::uint32_t reads,
                                                                const TDrawRule& rule, TWindowCounts& counts) {
    CountReadsInLanesOf<TModelIsa<TVectors64, 4, true>>(state, reads, rule, counts);
}
#endif

void CountDeckTrials(std::uint32_t state, const TGeneratorJump& stride, const TTrialSettings& settings,
                     const TDrawModel& model, std::span<TTrialTally> tallies) {
    if (settings.DrawsPerTrial <= MaxPlannedDeckDraws) {
        const TDeckPlan plan = MakeDeckPlan(settings, model);
        for (TTrialTally& tally : tallies) {
            tally = DeckTrialFast(state, plan);
            state = stride.Apply(state);
        }
        return;
    }
    const std::int32_t deck = settings.PoolSize;
    for (TTrialTally& tally : tallies) {
        tally = DeckTrialFast(state, deck, settings.DrawsPerTrial, model.Copies,
                              [deck](std::int32_t i) { return DeckStepOf(deck - i); });
        state = stride.Apply(state);
    }
}

} // namespace corvanel::lanes
