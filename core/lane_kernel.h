#pragma once

// The fast trial: K interleaved generator streams in vector lanes. Lane j
// draws j, j + K, j + 2K, ... and steps K at a time with the K-step jump;
// the tally is a count, so the order in which draws are seen does not matter.
//
// Internal to core: used by lane_kernels.cpp and engine_paths.cpp only.

#include "core/draw_generator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvanel::lanes {

// Each draw yields a 32-bit key; key > Limits[x] means its card index is above
// x. Counting those three events gives A, B and C without a division.
struct TLanePlan {
    // True: the key is the doubled state (bits 0..30 of the state moved up one
    // place, so the 15-bit value is its top bits and bit 31 drops out). Used
    // when every card is a run of consecutive values; no product is needed.
    // False: the key is the wrapped product pool * value.
    bool KeyIsState = false;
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
//   TWord/TSigned: vectors of Lanes unsigned/signed 32-bit words.
//   Unroll: independent state vectors in flight, to hide the multiply latency.
//   MaskedCount: compare unsigned into a mask and add under it (AVX-512);
//   otherwise compare signed on keys biased by 2^31 and subtract the all-ones
//   result (SSE2 and AVX2 have no unsigned compare).
template <typename TWordVec, typename TSignedVec, int UnrollCount, bool MaskedCompare>
struct TLaneIsa {
    using TWord = TWordVec;
    using TSigned = TSignedVec;
    static constexpr std::size_t Lanes = sizeof(TWordVec) / sizeof(std::uint32_t);
    static constexpr std::size_t Unroll = UnrollCount;
    static constexpr std::size_t StreamCount = Lanes * Unroll;
    static constexpr bool MaskedCount = MaskedCompare;
    static constexpr std::uint32_t Bias = MaskedCompare ? 0u : 0x80000000u;
};

// Jumps of 1..Count steps: lane j starts at the state of draw j.
template <std::size_t Count>
constexpr std::array<TGeneratorJump, Count> LeadingJumps() {
    std::array<TGeneratorJump, Count> jumps{};
    TGeneratorJump jump;
    for (TGeneratorJump& lane : jumps) {
        jump = {TDrawGenerator::Multiplier * jump.Mul,
                TDrawGenerator::Multiplier * jump.Add + TDrawGenerator::Increment};
        lane = jump;
    }
    return jumps;
}

template <typename TIsa>
struct TLaneTables {
    static constexpr auto Jumps = LeadingJumps<TIsa::StreamCount>();
    static constexpr auto Muls = [] {
        std::array<std::uint32_t, TIsa::StreamCount> muls{};
        for (std::size_t j = 0; j < muls.size(); ++j) muls[j] = Jumps[j].Mul;
        return muls;
    }();
    // Doubled, as the lanes keep doubled states.
    static constexpr auto Adds = [] {
        std::array<std::uint32_t, TIsa::StreamCount> adds{};
        for (std::size_t j = 0; j < adds.size(); ++j) adds[j] = Jumps[j].Add * 2u;
        return adds;
    }();
    static constexpr auto LaneIndices = [] {
        std::array<std::uint32_t, TIsa::StreamCount> indices{};
        for (std::size_t j = 0; j < indices.size(); ++j) indices[j] = static_cast<std::uint32_t>(j);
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

template <typename TIsa, bool KeyIsState>
[[gnu::always_inline]] inline void MakeKey(typename TIsa::TWord& key, const typename TIsa::TWord& doubledState,
                                           const typename TIsa::TWord& pool) {
    if constexpr (KeyIsState) {
        key = doubledState; // biased already
    } else {
        key = (pool * (doubledState >> 17)) ^ TIsa::Bias;
    }
}

template <typename TIsa>
[[gnu::always_inline]] inline void CountAbove(typename TIsa::TWord& count, const typename TIsa::TWord& key,
                                              const typename TIsa::TWord& limit) {
    using TWord = typename TIsa::TWord;
    using TSigned = typename TIsa::TSigned;
    if constexpr (TIsa::MaskedCount) {
        count = key > limit ? count + 1u : count;
    } else {
        count -= (TWord)((TSigned)key > (TSigned)limit);
    }
}

// The whole count for one instruction set. Instantiated inside functions that
// carry the matching target attribute, so it is always inlined into them.
template <typename TIsa, bool KeyIsState>
[[gnu::always_inline]] inline TLaneCounts CountDraws(std::uint32_t state, std::uint32_t draws,
                                                     const TLanePlan& plan) {
    using TWord = typename TIsa::TWord;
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
    const TWord limit0 = zero + (plan.Limits[0] ^ TIsa::Bias);
    const TWord limit1 = zero + (plan.Limits[1] ^ TIsa::Bias);
    const TWord limit2 = zero + (plan.Limits[2] ^ TIsa::Bias);
    // A direct key carries the bias in the state itself: x -> m * x + a maps
    // x + 2^31 to (m * x + a) + 2^31 for odd m, so the bias survives each step.
    const std::uint32_t stateBias = KeyIsState ? TIsa::Bias : 0u;

    TWord doubled[unroll];
    for (std::size_t u = 0; u < unroll; ++u) {
        TWord muls;
        TWord adds;
        LoadVec(muls, &TTables::Muls[u * lanes]);
        LoadVec(adds, &TTables::Adds[u * lanes]);
        doubled[u] = (muls * (state * 2u) + adds) ^ stateBias;
    }

    TWord above0{};
    TWord above1{};
    TWord above2{};
    for (std::uint32_t block = 0; block < blocks; ++block) {
#pragma GCC unroll 16
        for (std::size_t u = 0; u < unroll; ++u) {
            TWord key;
            MakeKey<TIsa, KeyIsState>(key, doubled[u], pool);
            CountAbove<TIsa>(above0, key, limit0);
            CountAbove<TIsa>(above1, key, limit1);
            CountAbove<TIsa>(above2, key, limit2);
            doubled[u] = doubled[u] * blockMul + blockAdd;
        }
    }

    // Lanes past the tail get the smallest key, which is above no limit.
    const TWord tailEnd = zero + tail;
    const TWord smallestKey = zero + TIsa::Bias;
    for (std::size_t u = 0; u < unroll; ++u) {
        TWord key;
        MakeKey<TIsa, KeyIsState>(key, doubled[u], pool);
        TWord laneIndices;
        LoadVec(laneIndices, &TTables::LaneIndices[u * lanes]);
        const TWord inTail = (TWord)(laneIndices < tailEnd);
        const TWord tailKey = (key & inTail) | (smallestKey & ~inTail);
        CountAbove<TIsa>(above0, tailKey, limit0);
        CountAbove<TIsa>(above1, tailKey, limit1);
        CountAbove<TIsa>(above2, tailKey, limit2);
    }

    TLaneCounts counts;
    const TWord* const totals[3] = {&above0, &above1, &above2};
    for (std::size_t x = 0; x < 3; ++x) {
        std::uint32_t words[lanes];
        std::memcpy(words, totals[x], sizeof(words));
        for (const std::uint32_t word : words) {
            counts.Above[x] += word;
        }
    }
    return counts;
}

template <typename TIsa>
[[gnu::always_inline]] inline TLaneCounts CountDraws(std::uint32_t state, std::uint32_t draws,
                                                     const TLanePlan& plan) {
    return plan.KeyIsState ? CountDraws<TIsa, true>(state, draws, plan)
                           : CountDraws<TIsa, false>(state, draws, plan);
}

} // namespace corvanel::lanes
