#include "core/lane_kernel.h"

#include <algorithm>

namespace corvanel::lanes {

namespace {

constexpr std::uint32_t IndexDivisor = 0x7FFFu;
// Up to this pool the product pool * value never wraps, so it grows with the
// value and each card is a run of consecutive values.
constexpr std::uint32_t LargestUnwrappedPool = 0xFFFFFFFFu / IndexDivisor; // 131076
// From -131073 to -1 every nonzero value lands past card index 2.
constexpr std::uint32_t SmallestNegativeWithOnlyZero = 0xFFFDFFFFu;          // -131073
constexpr std::uint32_t ValueCount = 0x8000u;

// The doubled-state limit below which the values under `firstValue` lie.
constexpr std::uint32_t StateLimit(std::uint64_t firstValue) {
    return static_cast<std::uint32_t>((firstValue << 17) - 1u);
}

} // namespace

TLanePlan MakeLanePlan(std::int32_t poolSize) {
    const std::uint32_t pool = static_cast<std::uint32_t>(poolSize);
    TLanePlan plan;
    plan.Pool = pool;
    if (pool <= LargestUnwrappedPool) {
        plan.KeyIsState = true;
        for (std::uint32_t x = 0; x < 3; ++x) {
            // The first value whose index is above x: ceil((x + 1) * 32767 / pool).
            const std::uint64_t bound = std::uint64_t{x + 1u} * IndexDivisor;
            const std::uint64_t first = pool == 0 ? ValueCount : (bound + pool - 1u) / pool;
            plan.Limits[x] = StateLimit(std::min<std::uint64_t>(first, ValueCount));
        }
    } else if (pool >= SmallestNegativeWithOnlyZero) {
        plan.KeyIsState = true;
        plan.Limits = {StateLimit(1), StateLimit(1), StateLimit(1)};
    } else {
        plan.Limits = {IndexDivisor - 1u, 2u * IndexDivisor - 1u, 3u * IndexDivisor - 1u};
    }
    return plan;
}

namespace {
using TWord16 [[gnu::vector_size(16)]] = std::uint32_t;
using TSigned16 [[gnu::vector_size(16)]] = std::int32_t;
} // namespace

#ifdef CORVANEL_X86_LANES
namespace {
using TWord32 [[gnu::vector_size(32)]] = std::uint32_t;
using TSigned32 [[gnu::vector_size(32)]] = std::int32_t;
using TWord64 [[gnu::vector_size(64)]] = std::uint32_t;
using TSigned64 [[gnu::vector_size(64)]] = std::int32_t;
} // namespace

[[gnu::target("avx512f")]]
TLaneCounts CountDrawsAvx512(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TWord64, TSigned64, 4, true>>(state, draws, plan);
}

[[gnu::target("avx2")]]
TLaneCounts CountDrawsAvx2(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TWord32, TSigned32, 4, false>>(state, draws, plan);
}
#endif

TLaneCounts CountDrawsBaseline(std::uint32_t state, std::uint32_t draws, const TLanePlan& plan) {
    return CountDraws<TLaneIsa<TWord16, TSigned16, 4, false>>(state, draws, plan);
}

} // namespace corvanel::lanes
