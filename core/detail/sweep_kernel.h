// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The cycle limit's sweep: each vector lane slides a window along its own
// stretch of the cycle. Per step a draw leaves at the window's start and one
// enters at its end (two generator streams n positions apart), and every 2^v
// steps the window is one of the run's distinct trials and is tested.
//
// The templates here are built once per instruction set in lane_kernels.cpp;
// the engine path table (engine_table.h) names the kernel of each path.

#ifndef CORVANEL_CORE_INTERNAL
#error "core/detail/ is internal to corvanel_core: include core's public headers instead"
#endif

#include "core/detail/lane_kernel.h"
#include "core/draw_generator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace corvanel::lanes {

// What the lanes compare. Keys and limits as the trial lanes use them (a
// draw's card index is <= x when its key is <= Limits[x]); only the counts a
// needed card depends on are kept.
struct TSweepPlan {
    bool KeyIsValue = true;
    std::uint32_t Pool = 0;
    std::array<std::uint32_t, 3> Limits{};
    // Needs of 0 or less are 0, always met.
    std::array<std::uint32_t, 3> Needs{};
    // Bit x: count draws of card index <= x. A needs bit 0, B bits 0 and 1,
    // C bits 1 and 2; so 1, 3, 6 or 7 (A and C take B's count between them).
    unsigned Track = 7;
};

// A group of streams, one per lane: arrays of the kernel's stream count,
// AtMost as three such arrays one after another. The kernel tests `Windows`
// windows, each followed by `Stride` steps, and leaves the arrays at the
// window after the last one tested, so that a long stretch can be swept in
// parts.
struct TSweepStreams {
    std::uint32_t Windows = 1;       // per stream
    std::uint32_t Stride = 1;        // steps from one tested window to the next
    std::uint32_t* Out = nullptr;    // doubled state before the window's first draw
    std::uint32_t* In = nullptr;     // doubled state before the draw after its last
    std::uint32_t* AtMost = nullptr; // the window's counts of index <= 0, 1, 2
};

// Hits among the tested windows of all the streams.
using TSweepKernel = std::uint64_t (*)(const TSweepPlan& plan, const TSweepStreams& streams);

std::uint64_t SweepOneLane(const TSweepPlan& plan, const TSweepStreams& streams);
std::uint64_t SweepBaseline(const TSweepPlan& plan, const TSweepStreams& streams);
#ifdef CORVANEL_X86_LANES
std::uint64_t SweepAvx2(const TSweepPlan& plan, const TSweepStreams& streams);
std::uint64_t SweepAvx512(const TSweepPlan& plan, const TSweepStreams& streams);
#endif

// Streams per call of each kernel.
inline constexpr std::size_t OneLaneSweepStreams = 1;
inline constexpr std::size_t BaselineSweepStreams = 16;
inline constexpr std::size_t Avx2SweepStreams = 32;
inline constexpr std::size_t Avx512SweepStreams = 64;

template <typename TVectors, std::size_t UnrollCount>
struct TSweepIsa {
    using TWord = typename TVectors::TWord;
    using TSigned = typename TVectors::TSigned;
    static constexpr std::size_t Lanes = sizeof(TWord) / sizeof(std::uint32_t);
    static constexpr std::size_t Unroll = UnrollCount;
    static constexpr std::size_t Streams = Lanes * Unroll;
};

// Helpers take and give vectors by reference only: by value, the
// default-target instantiations would change the ABI (-Wpsabi), though all
// of them are inlined.

// One step of the window: `count` loses the leaving draw and gains the
// entering one if their card index is <= the limit (compares give -1 for true).
template <typename TWord, bool KeyIsValue>
[[gnu::always_inline]] inline void CountStep(TWord& count, const TWord& leaving, const TWord& entering,
                                             const TWord& pool, const TWord& limit) {
    using TSigned = decltype(leaving < leaving);
    // Doubled states: the value is bits 17..31.
    const TWord left = leaving >> 17;
    const TWord entered = entering >> 17;
    if constexpr (KeyIsValue) {
        // Values and their limits fit a signed compare, which every vector set has.
        count += (TWord)((TSigned)left <= (TSigned)limit) - (TWord)((TSigned)entered <= (TSigned)limit);
    } else {
        count += (TWord)(pool * left <= limit) - (TWord)(pool * entered <= limit);
    }
}

// The plan in vectors. Named members, not arrays filled in a loop: GCC took
// such arrays apart into scalars and compared lane by lane.
template <typename TIsa>
struct TSweepConstants {
    using TWord = typename TIsa::TWord;

    explicit TSweepConstants(const TSweepPlan& plan)
        : Pool(TWord{} + plan.Pool),
          Limit0(TWord{} + plan.Limits[0]),
          Limit1(TWord{} + plan.Limits[1]),
          Limit2(TWord{} + plan.Limits[2]),
          Need0(TWord{} + plan.Needs[0]),
          Need1(TWord{} + plan.Needs[1]),
          Need2(TWord{} + plan.Needs[2]) {}

    TWord Mul = TWord{} + TDrawGenerator::Multiplier;
    TWord Add = TWord{} + TDrawGenerator::Increment * 2u;
    TWord Pool, Limit0, Limit1, Limit2;
    TWord Need0, Need1, Need2;
};

// The counts of one vector of streams: draws of card index <= 0, 1 and 2 in
// the current window, and hits so far.
template <typename TIsa>
struct TSweepCounts {
    typename TIsa::TWord AtMost0, AtMost1, AtMost2, Hits;
};

// Hits gains 1 when the window hits. Counts and needs lie in 0 .. 2^31 - 1,
// so a count falls short of its need exactly when their difference has its
// top bit set. (Arithmetic, not compares: GCC split compares against the
// needs into scalar ones here.)
template <typename TIsa, unsigned Track>
[[gnu::always_inline]] inline void CountHit(TSweepCounts<TIsa>& counts, const TSweepConstants<TIsa>& k) {
    using TWord = typename TIsa::TWord;
    TWord shortfall{};
    if constexpr ((Track & 1u) != 0) {
        shortfall |= counts.AtMost0 - k.Need0;
    }
    if constexpr ((Track & 3u) == 3u) {
        shortfall |= counts.AtMost1 - counts.AtMost0 - k.Need1;
    }
    if constexpr ((Track & 6u) == 6u) {
        shortfall |= counts.AtMost2 - counts.AtMost1 - k.Need2;
    }
    counts.Hits += ~shortfall >> 31;
}

template <typename TIsa, bool KeyIsValue, unsigned Track>
[[gnu::always_inline]] inline std::uint64_t Sweep(const TSweepPlan& plan, const TSweepStreams& streams) {
    using TWord = typename TIsa::TWord;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::size_t count = TIsa::Streams;

    const TSweepConstants<TIsa> k(plan);
    TWord out[unroll];
    TWord in[unroll];
    TSweepCounts<TIsa> counts[unroll];
    for (std::size_t u = 0; u < unroll; ++u) {
        LoadVec(out[u], streams.Out + u * lanes);
        LoadVec(in[u], streams.In + u * lanes);
        LoadVec(counts[u].AtMost0, streams.AtMost + u * lanes);
        LoadVec(counts[u].AtMost1, streams.AtMost + count + u * lanes);
        LoadVec(counts[u].AtMost2, streams.AtMost + 2 * count + u * lanes);
        counts[u].Hits = TWord{};
    }

    for (std::uint32_t window = 0; window < streams.Windows; ++window) {
        for (std::size_t u = 0; u < unroll; ++u) {
            CountHit<TIsa, Track>(counts[u], k);
        }
        for (std::uint32_t step = 0; step < streams.Stride; ++step) {
#pragma GCC unroll 8
            for (std::size_t u = 0; u < unroll; ++u) {
                out[u] = out[u] * k.Mul + k.Add;
                in[u] = in[u] * k.Mul + k.Add;
                if constexpr ((Track & 1u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost0, out[u], in[u], k.Pool, k.Limit0);
                }
                if constexpr ((Track & 2u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost1, out[u], in[u], k.Pool, k.Limit1);
                }
                if constexpr ((Track & 4u) != 0) {
                    CountStep<TWord, KeyIsValue>(counts[u].AtMost2, out[u], in[u], k.Pool, k.Limit2);
                }
            }
        }
    }

    std::uint64_t total = 0;
    for (std::size_t u = 0; u < unroll; ++u) {
        std::memcpy(streams.Out + u * lanes, &out[u], sizeof(out[u]));
        std::memcpy(streams.In + u * lanes, &in[u], sizeof(in[u]));
        std::memcpy(streams.AtMost + u * lanes, &counts[u].AtMost0, sizeof(out[u]));
        std::memcpy(streams.AtMost + count + u * lanes, &counts[u].AtMost1, sizeof(out[u]));
        std::memcpy(streams.AtMost + 2 * count + u * lanes, &counts[u].AtMost2, sizeof(out[u]));
        std::uint32_t words[lanes];
        std::memcpy(words, &counts[u].Hits, sizeof(words));
        for (const std::uint32_t word : words) {
            total += word;
        }
    }
    return total;
}

template <typename TIsa, bool KeyIsValue>
[[gnu::always_inline]] inline std::uint64_t SweepTracked(const TSweepPlan& plan, const TSweepStreams& streams) {
    switch (plan.Track) {
    case 1u: return Sweep<TIsa, KeyIsValue, 1u>(plan, streams);
    case 3u: return Sweep<TIsa, KeyIsValue, 3u>(plan, streams);
    case 6u: return Sweep<TIsa, KeyIsValue, 6u>(plan, streams);
    default: return Sweep<TIsa, KeyIsValue, 7u>(plan, streams);
    }
}

template <typename TIsa>
[[gnu::always_inline]] inline std::uint64_t SweepWith(const TSweepPlan& plan, const TSweepStreams& streams) {
    return plan.KeyIsValue ? SweepTracked<TIsa, true>(plan, streams) : SweepTracked<TIsa, false>(plan, streams);
}

// Sweeps `streams` for `windows` windows in calls of at most `partWindows`,
// looking at `stop` between them, so that a stop is honoured within one
// part's time however long the stretch. Nothing when stopped first.
template <typename TStop>
std::optional<std::uint64_t> SweepInParts(TSweepKernel kernel, const TSweepPlan& plan, TSweepStreams streams,
                                          std::uint32_t windows, std::uint32_t partWindows, const TStop& stop) {
    std::uint64_t hits = 0;
    for (std::uint32_t left = windows; left > 0;) {
        if (stop.Requested()) {
            return std::nullopt;
        }
        streams.Windows = left < partWindows ? left : partWindows;
        hits += kernel(plan, streams);
        left -= streams.Windows;
    }
    return hits;
}

} // namespace corvanel::lanes
