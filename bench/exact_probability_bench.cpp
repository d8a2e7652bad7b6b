// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Time for the exact hit probability: the window's default question, the
// ideal 1/N one beside it, the per-card counts, and the slowest inputs we
// found (the largest draw count with every need near its mean, where the
// windows are widest).

#include "bench/bench_common.h"
#include "stats/exact_probability.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace corvanel {
namespace {

struct TSlowInput {
    const char* Name;
    TTrialSettings Settings;
    bool Ideal;
};

constexpr std::int32_t MaxDraws = INT32_MAX;
constexpr TSlowInput SlowInputs[] = {
    {"pool3/needs_at_means", {3, MaxDraws, 715849000, 715783000, 715783000}, false},
    {"pool3/needs_below_means", {3, MaxDraws, 715800000, 715750000, 715750000}, false},
    {"pool3/ideal_needs_at_means", {3, MaxDraws, 715827882, 715827882, 715827882 - 30000}, true},
    {"pool10/needs_at_means", {10, MaxDraws, 214748364, 214748364, 214748364}, false},
    {"pool99/needs_at_means", {99, MaxDraws, 21692416, 21692416, 21692416}, false},
    {"pool99/needs_of_2", {99, MaxDraws, 2, 2, 2}, false},
    {"pool99/far_upper_tails", {99, MaxDraws, 21785096, 21785096, 21785096}, false},
    {"pool2/needs_of_1", {2, MaxDraws, 1, 1, 1}, false},
    {"pool4/need_of_3_beside_means", {4, 1425878518, 3, 356480929, 356476342}, false},
};

void BM_SlowInput(benchmark::State& state, const TSlowInput& input) {
    for (auto _ : state) {
        if (input.Ideal) {
            benchmark::DoNotOptimize(IdealHitProbability(input.Settings));
        } else {
            benchmark::DoNotOptimize(HitProbability(input.Settings));
        }
    }
}

const bool Registered = [] {
    RegisterRepeated("BM_HitProbabilityDefault", benchmark::kMicrosecond,
                     [] { return HitProbability(DefaultQuestion); });
    RegisterRepeated("BM_IdealHitProbabilityDefault", benchmark::kMicrosecond,
                     [] { return IdealHitProbability(DefaultQuestion); });
    RegisterRepeated("BM_CardValueCounts", benchmark::kMicrosecond, [] { return CardValueCounts(99); });
    RegisterSlowInputs(SlowInputs, BM_SlowInput);
    return true;
}();

} // namespace
} // namespace corvanel

BENCHMARK_MAIN();
