// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The fast trial: K interleaved generator streams in vector lanes. Lane j
// draws j, j + K, j + 2K, ... and steps K at a time with the K-step jump;
// the tally is a count, so the order in which draws are seen does not matter.
//
// Internal to core: the kernels are defined in lane_kernels.cpp and reached
// through the engine paths' table (engine_table.h); their building blocks
// serve batch_kernel.h and cycle_limit.cpp too.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/draw_generator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace corvanel::lanes {

// Each draw yields a key; key > Limits[x] means its card index is above x.
// Counting those three events gives A, B and C without a division.
struct TLanePlan {
    // True: the key is the 15-bit generator value itself. Used when each card
    // is a run of consecutive values; no product is needed, and two keys share
    // one 32-bit word. False: the key is the wrapped product pool * value.
    bool KeyIsValue = false;
    std::uint32_t Pool = 0;
    std::array<std::uint32_t, 3> Limits{};
};

// Draws whose card index is above 0, above 1 and above 2.
struct TLaneCounts {
    std::array<std::uint32_t, 3> Above{};
};

TLanePlan MakeLanePlan(std::int32_t poolSize);

// Runs `draws` (>= 1) draws from a generator in `state`; the generator's own
// state is advanced by the caller.
using TLaneKernel = TLaneCounts (*)(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan);

#if defined(__x86_64__) || defined(__i386__)
#define CORVANEL_X86_LANES 1
TLaneCounts CountDrawsAvx512(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan);
TLaneCounts CountDrawsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan);
#endif
// The build's own instruction set: SSE2 on x86-64, whatever vectors the
// compiler has elsewhere.
TLaneCounts CountDrawsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan);

// One instruction set as the kernel sees it.
//   TVectors: vectors of one width, of 32-bit words (TWord, TSigned) and of
//     16-bit halves (THalf, TSignedHalf).
//   Unroll: independent state vectors in flight, to hide the multiply latency;
//     even, as value keys pair them up.
//   CounterSets: counters per event, as many as the registers allow (one set
//     per key vector keeps AVX-512's merge-masked adds free of copies).
//   MaskedCount: compare unsigned into a mask and add under it (AVX-512);
//     otherwise compare signed, with product keys biased by 2^31 as SSE2 and
//     AVX2 have no unsigned compare, and subtract the all-ones result.
template <typename TVectors, int UnrollCount, int CounterSetCount, bool MaskedCompare>
struct TLaneIsa {
    using TWord = typename TVectors::TWord;
    using TSigned = typename TVectors::TSigned;
    using THalf = typename TVectors::THalf;
    using TSignedHalf = typename TVectors::TSignedHalf;
    static constexpr std::size_t Lanes = sizeof(TWord) / sizeof(std::uint32_t);
    static constexpr std::size_t Unroll = UnrollCount;
    static constexpr std::size_t StreamCount = Lanes * Unroll;
    static constexpr std::size_t CounterSets = CounterSetCount;
    static constexpr bool MaskedCount = MaskedCompare;
    static constexpr std::uint32_t ProductBias = MaskedCompare ? 0u : 0x80000000u;
    static_assert(Unroll % 2 == 0);
};

// Lane j starts at the state of draw j, j + 1 steps on from the trial's
// state; the lanes keep doubled states, so the increments are doubled too.
template <typename TIsa>
struct TLaneTables {
    static constexpr auto Muls = [] {
        std::array<std::uint32_t, TIsa::StreamCount> muls{};
        for (std::size_t j = 0; j < muls.size(); ++j)
            muls[j] = GeneratorJump(j + 1).Mul;
        return muls;
    }();
    static constexpr auto Adds = [] {
        std::array<std::uint32_t, TIsa::StreamCount> adds{};
        for (std::size_t j = 0; j < adds.size(); ++j)
            adds[j] = GeneratorJump(j + 1).Add * 2u;
        return adds;
    }();
    static constexpr auto LaneIndices = [] {
        std::array<std::uint32_t, TIsa::StreamCount> indices{};
        for (std::size_t j = 0; j < indices.size(); ++j)
            indices[j] = static_cast<std::uint32_t>(j);
        return indices;
    }();
};

// Helpers pass vectors by reference only: a vector passed by value would make
// the default-target instantiation change the ABI (-Wpsabi), though all of
// them are inlined.
template <typename TVec>
[[gnu::always_inline]] inline void LoadVec(TVec& vec, const std::uint32_t* words) {
    std::memcpy(&vec, words, sizeof(vec));
}

// The events of one kind of key: value keys come two to a word, in 16-bit
// counters that are widened before they can wrap, and fit a signed compare as
// they are; product keys come one to a word.
template <typename TIsa, bool KeyIsValue>
struct TKeyKind {
    using TKey = std::conditional_t<KeyIsValue, typename TIsa::THalf, typename TIsa::TWord>;
    using TSignedKey = std::conditional_t<KeyIsValue, typename TIsa::TSignedHalf, typename TIsa::TSigned>;
    using TElement = std::conditional_t<KeyIsValue, std::uint16_t, std::uint32_t>;
    static constexpr std::uint32_t Bias = KeyIsValue ? 0u : TIsa::ProductBias;
    static constexpr std::size_t KeysPerBlock = KeyIsValue ? TIsa::Unroll / 2 : TIsa::Unroll;
    static constexpr std::size_t Sets = std::min(TIsa::CounterSets, KeysPerBlock);
    // Each counter gains at most this much per block.
    static constexpr std::size_t MaxGain = (KeysPerBlock + Sets - 1) / Sets;
    static constexpr std::uint32_t ChunkBlocks =
        static_cast<std::uint32_t>((KeyIsValue ? 0xFFFFu : 0xFFFFFFFFu) / MaxGain);
};

// Key vector k of a block. The states are doubled, so the value (bits 16..30
// of the state) is bits 17..31 and bit 31 of the state has dropped out.
template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline void MakeKey(typename TKeyKind<TIsa, KeyIsValue>::TKey& key,
                                           const typename TIsa::TWord (&doubled)[TIsa::Unroll], std::size_t k,
                                           const typename TIsa::TWord& pool) {
    using TKey = typename TKeyKind<TIsa, KeyIsValue>::TKey;
    if constexpr (KeyIsValue) {
        // The value of the first state in the low half, of the second in the high half.
        key = (TKey)((doubled[2 * k] >> 17) | ((doubled[2 * k + 1] >> 1) & 0xFFFF0000u));
    } else {
        key = (pool * (doubled[k] >> 17)) ^ TIsa::ProductBias;
    }
}

template <typename TIsa, typename TSignedVec, typename TVec>
[[gnu::always_inline]] inline void CountAbove(TVec& count, const TVec& key, const TVec& limit) {
    if constexpr (TIsa::MaskedCount) {
        count = key > limit ? count + 1 : count;
    } else {
        count -= (TVec)((TSignedVec)key > (TSignedVec)limit);
    }
}

// Counters for the three events, in one or more sets.
template <typename TIsa, bool KeyIsValue>
struct TKeyCounters {
    using TKind = TKeyKind<TIsa, KeyIsValue>;
    typename TKind::TKey Above[TKind::Sets][3]{};
};

template <typename TIsa, bool KeyIsValue>
struct TKeyLimits {
    typename TKeyKind<TIsa, KeyIsValue>::TKey Limit[3];
};

template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline void
CountBlock(TKeyCounters<TIsa, KeyIsValue>& counters, const typename TIsa::TWord (&doubled)[TIsa::Unroll],
           const typename TIsa::TWord& pool, const TKeyLimits<TIsa, KeyIsValue>& limits) {
    using TKind = TKeyKind<TIsa, KeyIsValue>;
#pragma GCC unroll 16
    for (std::size_t k = 0; k < TKind::KeysPerBlock; ++k) {
        typename TKind::TKey key;
        MakeKey<TIsa, KeyIsValue>(key, doubled, k, pool);
        for (std::size_t x = 0; x < 3; ++x) {
            CountAbove<TIsa, typename TKind::TSignedKey>(counters.Above[k % TKind::Sets][x], key, limits.Limit[x]);
        }
    }
}

// Adds a chunk's counters into 32-bit totals.
template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline void AddCounts(typename TIsa::TWord (&totals)[3],
                                             const TKeyCounters<TIsa, KeyIsValue>& counters) {
    using TWord = typename TIsa::TWord;
    for (const auto& set : counters.Above) {
        for (std::size_t x = 0; x < 3; ++x) {
            const TWord words = (TWord)set[x];
            if constexpr (KeyIsValue) {
                totals[x] += (words & 0xFFFFu) + (words >> 16);
            } else {
                totals[x] += words;
            }
        }
    }
}

// The whole count for one instruction set. Instantiated inside functions that
// carry the matching target attribute, so it is always inlined into them.
template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline TLaneCounts CountDraws(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    using TWord = typename TIsa::TWord;
    using TKind = TKeyKind<TIsa, KeyIsValue>;
    using TKey = typename TKind::TKey;
    using TTables = TLaneTables<TIsa>;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::uint32_t streams = TIsa::StreamCount;
    constexpr TGeneratorJump blockJump = GeneratorJump(streams);

    // The last block may be partial: `tail` in 1..streams of its lanes count.
    const std::uint32_t blocks = (draws - 1u) / streams;
    const std::uint32_t tail = draws - blocks * streams;

    const TWord zero{};
    const TWord blockMul = zero + blockJump.Mul;
    const TWord blockAdd = zero + blockJump.Add * 2u;
    const TWord pool = zero + plan.Pool;
    TKeyLimits<TIsa, KeyIsValue> limits;
    for (std::size_t x = 0; x < 3; ++x) {
        limits.Limit[x] = TKey{} + static_cast<typename TKind::TElement>(plan.Limits[x] ^ TKind::Bias);
    }

    TWord doubled[unroll];
    for (std::size_t u = 0; u < unroll; ++u) {
        TWord muls;
        TWord adds;
        LoadVec(muls, &TTables::Muls[u * lanes]);
        LoadVec(adds, &TTables::Adds[u * lanes]);
        doubled[u] = muls * (state * 2u) + adds;
    }

    TWord totals[3]{};
    for (std::uint32_t done = 0; done < blocks;) {
        const std::uint32_t chunk = std::min(blocks - done, TKind::ChunkBlocks);
        TKeyCounters<TIsa, KeyIsValue> counters;
        for (std::uint32_t block = 0; block < chunk; ++block) {
            CountBlock<TIsa, KeyIsValue>(counters, doubled, pool, limits);
            for (std::size_t u = 0; u < unroll; ++u) {
                doubled[u] = doubled[u] * blockMul + blockAdd;
            }
        }
        AddCounts<TIsa, KeyIsValue>(totals, counters);
        done += chunk;
    }

    // Lanes past the tail get the state 0: value 0 and product 0 are above no limit.
    const TWord tailEnd = zero + tail;
    for (std::size_t u = 0; u < unroll; ++u) {
        TWord laneIndices;
        LoadVec(laneIndices, &TTables::LaneIndices[u * lanes]);
        doubled[u] &= (TWord)(laneIndices < tailEnd);
    }
    TKeyCounters<TIsa, KeyIsValue> tailCounters;
    CountBlock<TIsa, KeyIsValue>(tailCounters, doubled, pool, limits);
    AddCounts<TIsa, KeyIsValue>(totals, tailCounters);

    TLaneCounts result;
    for (std::size_t x = 0; x < 3; ++x) {
        std::uint32_t words[lanes];
        std::memcpy(words, &totals[x], sizeof(words));
        for (const std::uint32_t word : words) {
            result.Above[x] += word;
        }
    }
    return result;
}

template <typename TIsa>
[[gnu::always_inline]] inline TLaneCounts CountDraws(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return plan.KeyIsValue ? CountDraws<TIsa, true>(state, draws, plan) : CountDraws<TIsa, false>(state, draws, plan);
}

} // namespace corvanel::lanes
