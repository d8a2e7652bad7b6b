// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/detail/model_kernel.h"

#include "core/draw_generator.h"

#include <cstring>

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
template <typename TIsa>
[[gnu::always_inline]] inline void CountBelow(typename TIsa::TWord& count, const typename TIsa::TSigned& x,
                                              const typename TIsa::TSigned& limit) {
    if constexpr (TIsa::Masked) {
        count = x < limit ? count + 1u : count;
    } else {
        count -= (typename TIsa::TWord)(x < limit);
    }
}

template <typename TIsa, bool TwoValues>
[[gnu::always_inline]] inline void CountWindows(const std::uint32_t* starts, std::size_t count, std::uint32_t reads,
                                                std::uint32_t extraReads, const TDrawRule& rule,
                                                TWindowCounts* counts) {
    using TWord = typename TIsa::TWord;
    using TSigned = typename TIsa::TSigned;
    constexpr std::size_t lanes = TIsa::Lanes;
    constexpr std::size_t unroll = TIsa::Unroll;
    constexpr std::size_t group = lanes * unroll;

    const TWord zero{};
    const TWord mul = zero + TDrawGenerator::Multiplier;
    const TWord add = zero + TDrawGenerator::Increment * 2u;
    const TWord highMask = zero + 0x3FFF8000u; // the first value's 15 bits, shifted up by 15
    TSigned limits[4];
    for (std::size_t k = 0; k < 3; ++k) {
        limits[k] = (TSigned)(zero + rule.Below[k]);
    }
    limits[3] = (TSigned)(zero + rule.Accept);
    const TSigned target = (TSigned)(zero + reads);

    for (std::size_t first = 0; first < count; first += group) {
        const std::size_t done = std::min(group, count - first);
        std::uint32_t words[group]{};
        for (std::size_t j = 0; j < done; ++j) {
            words[j] = starts[first + j] * 2u;
        }
        TWord doubled[unroll];
        std::memcpy(doubled, words, sizeof(doubled));
        // Writes through a reference: a vector returned by value would change
        // the default target's ABI (-Wpsabi).
        const auto read = [&](std::size_t u, TSigned& x) {
            if constexpr (TwoValues) {
                const TWord firstState = doubled[u] * mul + add;
                doubled[u] = firstState * mul + add;
                x = (TSigned)(((firstState >> 2) & highMask) | (doubled[u] >> 17));
            } else {
                doubled[u] = doubled[u] * mul + add;
                x = (TSigned)(doubled[u] >> 17);
            }
        };
        TWord below[unroll][4]{};
        for (std::uint32_t r = 0; r < reads; ++r) {
            for (std::size_t u = 0; u < unroll; ++u) {
                TSigned x;
                read(u, x);
                for (std::size_t k = 0; k < 4; ++k) {
                    CountBelow<TIsa>(below[u][k], x, limits[k]);
                }
            }
        }
        for (std::uint32_t r = 0; r < extraReads; ++r) {
            for (std::size_t u = 0; u < unroll; ++u) {
                TSigned x;
                read(u, x);
                // A trial done drawing reads x as 2^31 - 1, above every limit.
                const TWord drawing = (TWord)((TSigned)below[u][3] < target);
                const TSigned counted = (TSigned)((TWord)x | (~drawing >> 1));
                for (std::size_t k = 0; k < 4; ++k) {
                    CountBelow<TIsa>(below[u][k], counted, limits[k]);
                }
            }
        }
        std::uint32_t out[unroll][4][lanes];
        static_assert(sizeof(out) == sizeof(below));
        std::memcpy(out, below, sizeof(out));
        for (std::size_t j = 0; j < done; ++j) {
            const std::size_t u = j / lanes;
            const std::size_t lane = j % lanes;
            counts[first + j] = {{out[u][0][lane], out[u][1][lane], out[u][2][lane]}, out[u][3][lane]};
        }
    }
}

template <typename TIsa>
[[gnu::always_inline]] inline void CountWindowsOf(const std::uint32_t* starts, std::size_t count, std::uint32_t reads,
                                                  std::uint32_t extraReads, const TDrawRule& rule,
                                                  TWindowCounts* counts) {
    if (rule.TwoValues) {
        CountWindows<TIsa, true>(starts, count, reads, extraReads, rule, counts);
    } else {
        CountWindows<TIsa, false>(starts, count, reads, extraReads, rule, counts);
    }
}

struct TVectors16 {
    using TWord [[gnu::vector_size(16)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(16)]] = std::int32_t;
};

void CountChanceWindowsBaseline(const std::uint32_t* starts, std::size_t count, std::uint32_t reads,
                                std::uint32_t extraReads, const TDrawRule& rule, TWindowCounts* counts) {
    CountWindowsOf<TModelIsa<TVectors16, 2, false>>(starts, count, reads, extraReads, rule, counts);
}

#if defined(__x86_64__) || defined(__i386__)
struct TVectors32 {
    using TWord [[gnu::vector_size(32)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(32)]] = std::int32_t;
};

struct TVectors64 {
    using TWord [[gnu::vector_size(64)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(64)]] = std::int32_t;
};

// Sixteen registers: two state vectors and their eight counters.
[[gnu::target("avx2")]] void CountChanceWindowsAvx2(const std::uint32_t* starts, std::size_t count, std::uint32_t reads,
                                                    std::uint32_t extraReads, const TDrawRule& rule,
                                                    TWindowCounts* counts) {
    CountWindowsOf<TModelIsa<TVectors32, 2, false>>(starts, count, reads, extraReads, rule, counts);
}

// Thirty-two registers: four state vectors and their sixteen counters.
[[gnu::target("avx512f,avx512bw")]] void CountChanceWindowsAvx512(const std::uint32_t* starts, std::size_t count,
                                                                  std::uint32_t reads, std::uint32_t extraReads,
                                                                  const TDrawRule& rule, TWindowCounts* counts) {
    CountWindowsOf<TModelIsa<TVectors64, 4, true>>(starts, count, reads, extraReads, rule, counts);
}
#endif

} // namespace

TChanceWindowKernel ChanceWindowKernel(TEnginePath path) {
    if (!CpuHasEnginePath(path)) {
        return nullptr;
    }
    switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case TEnginePath::Avx512: return CountChanceWindowsAvx512;
    case TEnginePath::Avx2: return CountChanceWindowsAvx2;
#endif
    case TEnginePath::Baseline: return CountChanceWindowsBaseline;
    default: return nullptr;
    }
}

} // namespace corvanel::lanes
