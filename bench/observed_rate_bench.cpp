// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Time for every figure of an observed rate (the intervals, the posterior and
// a published chance's tails), which the window works out on its own thread
// as the boxes change, so it has to stay far below a millisecond: a small
// record, and the largest draw counts with the hits at the ends and the middle.

#include "bench/bench_common.h"
#include "stats/observed_rate.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace corvanel {
namespace {

struct TObservedInput {
    const char* Name;
    TObservedDraws Observed;
    double Chance;
};

constexpr std::int32_t MaxDraws = INT32_MAX;
constexpr TObservedInput Inputs[] = {
    {"2_in_300", {300, 2, 0.95}, 0.03},
    {"most_draws/no_hits", {MaxDraws, 0, 0.95}, 1e-9},
    {"most_draws/1000_hits", {MaxDraws, 1000, 0.99}, 5e-7},
    {"most_draws/half", {MaxDraws, MaxDraws / 2, 0.95}, 0.5},
    {"most_draws/all_but_one", {MaxDraws, MaxDraws - 1, 0.999999}, 0.999999999},
};

const bool Registered = [] {
    for (const TObservedInput& input : Inputs) {
        benchmark::RegisterBenchmark((std::string("BM_ObservedRate/") + input.Name).c_str(),
                                     [input](benchmark::State& state) {
            for (auto _ : state) {
                const auto rate = ComputeObservedRate(input.Observed);
                benchmark::DoNotOptimize(CheckPublished(input.Observed, *rate, input.Chance));
            }
        })->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace
} // namespace corvanel

BENCHMARK_MAIN();
