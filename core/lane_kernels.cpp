// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/detail/lane_kernel.h"

#include "core/detail/batch_kernel.h"
#include "core/detail/sweep_kernel.h"

#include <algorithm>

namespace corvanel::lanes {

namespace {

constexpr std::uint32_t IndexDivisor = 0x7FFFu;
// Up to this pool the product pool * value never wraps, so it grows with the
// value and each card is a run of consecutive values.
constexpr std::uint32_t LargestUnwrappedPool = 0xFFFFFFFFu / IndexDivisor; // 131076
// From -131073 to -1 every nonzero value lands past card index 2.
constexpr std::uint32_t SmallestNegativeWithOnlyZero = 0xFFFDFFFFu; // -131073

} // namespace

TLanePlan MakeLanePlan(std::int32_t poolSize) {
    const std::uint32_t pool = static_cast<std::uint32_t>(poolSize);
    TLanePlan plan;
    plan.Pool = pool;
    if (pool <= LargestUnwrappedPool) {
        plan.KeyIsValue = true;
        for (std::uint32_t x = 0; x < 3; ++x) {
            // The first value whose index is above x is ceil((x + 1) * 32767 / pool).
            const std::uint64_t bound = std::uint64_t{x + 1u} * IndexDivisor;
            const std::uint64_t first = pool == 0 ? GeneratorValueCount : (bound + pool - 1u) / pool;
            plan.Limits[x] = static_cast<std::uint32_t>(std::min<std::uint64_t>(first, GeneratorValueCount) - 1u);
        }
    } else if (pool >= SmallestNegativeWithOnlyZero) {
        plan.KeyIsValue = true;
        plan.Limits = {0u, 0u, 0u};
    } else {
        plan.Limits = {IndexDivisor - 1u, 2u * IndexDivisor - 1u, 3u * IndexDivisor - 1u};
    }
    return plan;
}

namespace {

struct TVectors4 {
    using TWord [[gnu::vector_size(4)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(4)]] = std::int32_t;
};

struct TVectors16 {
    using TWord [[gnu::vector_size(16)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(16)]] = std::int32_t;
    using THalf [[gnu::vector_size(16)]] = std::uint16_t;
    using TSignedHalf [[gnu::vector_size(16)]] = std::int16_t;
};

} // namespace

// Trials side by side need three counters per key vector, so the registers
// bound their unroll: value keys pack two state vectors into one key vector
// and afford twice the state vectors of product keys.
template <typename TValueIsa, typename TProductIsa>
[[gnu::always_inline]] inline void CountTrialsWith(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan,
                                                   TTrialTally* tallies, std::size_t count) {
    if (plan.KeyIsValue) {
        CountTrials<TValueIsa, true>(state, draws, plan, tallies, count);
    } else {
        CountTrials<TProductIsa, false>(state, draws, plan, tallies, count);
    }
}

#ifdef CORVANEL_X86_LANES
namespace {

struct TVectors32 {
    using TWord [[gnu::vector_size(32)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(32)]] = std::int32_t;
    using THalf [[gnu::vector_size(32)]] = std::uint16_t;
    using TSignedHalf [[gnu::vector_size(32)]] = std::int16_t;
};

struct TVectors64 {
    using TWord [[gnu::vector_size(64)]] = std::uint32_t;
    using TSigned [[gnu::vector_size(64)]] = std::int32_t;
    using THalf [[gnu::vector_size(64)]] = std::uint16_t;
    using TSignedHalf [[gnu::vector_size(64)]] = std::int16_t;
};

} // namespace

// Unroll and counter sets were measured on a Zen 5 core; more state vectors
// gained nothing, fewer left the multiplies' latency showing.

// 16-bit counters need AVX512BW, which all but the first AVX-512 chips have.
// Thirty-two registers: eight state vectors and four counter sets.
[[gnu::target("avx512f,avx512bw")]] TLaneCounts CountDrawsAvx512(std::uint32_t state, std::uint32_t draws,
                                                                 const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TVectors64, 8, 4, true>>(state, draws, plan);
}

[[gnu::target("avx512f,avx512bw")]] void CountTrialsAvx512(std::uint32_t state, std::uint32_t draws,
                                                           const TLanePlan& plan, TTrialTally* tallies,
                                                           std::size_t count) {
    CountTrialsWith<TLaneIsa<TVectors64, 8, 8, true>, TLaneIsa<TVectors64, 4, 4, true>>(state, draws, plan, tallies,
                                                                                        count);
}

// Sixteen registers: four state vectors share two counter sets.
[[gnu::target("avx2")]] TLaneCounts CountDrawsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TVectors32, 4, 2, false>>(state, draws, plan);
}

[[gnu::target("avx2")]] void CountTrialsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan,
                                             TTrialTally* tallies, std::size_t count) {
    CountTrialsWith<TLaneIsa<TVectors32, 4, 4, false>, TLaneIsa<TVectors32, 2, 2, false>>(state, draws, plan, tallies,
                                                                                          count);
}

// The sweep keeps four vectors of streams in flight on every set.
using TAvx512SweepIsa = TSweepIsa<TVectors64, 4>;
using TAvx2SweepIsa = TSweepIsa<TVectors32, 4>;
static_assert(TAvx512SweepIsa::Streams == Avx512SweepStreams && TAvx2SweepIsa::Streams == Avx2SweepStreams);

[[gnu::target("avx512f,avx512bw")]] std::uint64_t SweepAvx512(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TAvx512SweepIsa>(plan, streams);
}

[[gnu::target("avx2")]] std::uint64_t SweepAvx2(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TAvx2SweepIsa>(plan, streams);
}
#endif

TLaneCounts CountDrawsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TVectors16, 4, 1, false>>(state, draws, plan);
}

void CountTrialsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan, TTrialTally* tallies,
                         std::size_t count) {
    CountTrialsWith<TLaneIsa<TVectors16, 4, 4, false>, TLaneIsa<TVectors16, 2, 2, false>>(state, draws, plan, tallies,
                                                                                          count);
}

using TBaselineSweepIsa = TSweepIsa<TVectors16, 4>;
using TOneLaneSweepIsa = TSweepIsa<TVectors4, 1>;
static_assert(TBaselineSweepIsa::Streams == BaselineSweepStreams && TOneLaneSweepIsa::Streams == OneLaneSweepStreams);

std::uint64_t SweepBaseline(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TBaselineSweepIsa>(plan, streams);
}

std::uint64_t SweepOneLane(const TSweepPlan& plan, const TSweepStreams& streams) {
    return SweepWith<TOneLaneSweepIsa>(plan, streams);
}

} // namespace corvanel::lanes
