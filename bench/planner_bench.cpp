// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Time for the planner: the window's default question (the fewest draws for
// 90 %, the expected draws, the exact curve and the whole plan), and the
// slowest inputs we found for each.

#include "bench/bench_common.h"
#include "stats/planner.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace corvanel {
namespace {

enum class TWork { Fewest, Expected, Curve };

struct TSlowInput {
    const char* Name;
    TWork Work;
    TTrialSettings Settings;
    double Target;
};

// Three cards needed near their means at the largest draw counts, where each
// HitProbability sums the widest windows; for the curve, a rare card needed
// many times beside two common ones needed once, so that most of a wide range
// is rise (the slowest curves found before and after the card order changed).
constexpr TSlowInput SlowInputs[] = {
    {"fewest/pool10/needs_2e8", TWork::Fewest, {10, 0, 200000000, 200000000, 200000000}, 0.9},
    {"fewest/pool10/at_the_limit", TWork::Fewest, {10, 0, 214748364, 214748364, 214748364}, 0.5},
    {"fewest/pool3/needs_7e8", TWork::Fewest, {3, 0, 700000000, 700000000, 700000000}, 0.9},
    {"expected/pool3/needs_7e8", TWork::Expected, {3, 0, 700000000, 700000000, 700000000}, 0},
    {"expected/pool32768/largest_needs", TWork::Expected, {32768, 0, INT32_MAX, INT32_MAX, INT32_MAX}, 0},
    {"expected/pool2/needs_of_1", TWork::Expected, {2, 0, 1, 1, 1}, 0},
    {"curve/pool2/rare_card_20000", TWork::Curve, {2, 0, 1, 1, 20000}, 0},
    {"curve/pool2/rare_card_60000", TWork::Curve, {2, 0, 1, 1, 60000}, 0},
    {"curve/pool3/needs_7e8", TWork::Curve, {3, 0, 700000000, 700000000, 700000000}, 0},
    {"curve/pool99/needs_2_2_at_mean", TWork::Curve, {99, 0, 2, 2, 21692416}, 0},
    {"curve/pool16384/rare_card_100000", TWork::Curve, {16384, 0, 1, 1, 100000}, 0},
    {"curve/pool32768/needs_60000", TWork::Curve, {32768, 0, 60000, 60000, 60000}, 0},
};

void BM_SlowInput(benchmark::State& state, const TSlowInput& input) {
    for (auto _ : state) {
        switch (input.Work) {
        case TWork::Fewest: benchmark::DoNotOptimize(FewestDrawsFor(input.Settings, input.Target)); break;
        case TWork::Expected: benchmark::DoNotOptimize(ExpectedDraws(input.Settings)); break;
        case TWork::Curve: benchmark::DoNotOptimize(HitCurve(input.Settings)); break;
        }
    }
}

const bool Registered = [] {
    RegisterRepeated("BM_FewestDrawsDefault", benchmark::kMicrosecond,
                     [] { return FewestDrawsFor(DefaultQuestion, 0.9); });
    RegisterRepeated("BM_ExpectedDrawsDefault", benchmark::kMicrosecond, [] { return ExpectedDraws(DefaultQuestion); });
    // 0 to 986 draws: every count, 987 points.
    RegisterRepeated("BM_HitCurveDefault", benchmark::kMillisecond, [] { return HitCurve(DefaultQuestion); });
    RegisterRepeated("BM_DrawPlanDefault", benchmark::kMillisecond, [] { return ComputeDrawPlan(DefaultQuestion); });
    RegisterSlowInputs(SlowInputs, BM_SlowInput);
    return true;
}();

} // namespace
} // namespace corvanel

BENCHMARK_MAIN();
