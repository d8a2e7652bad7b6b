// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// The run's own limit: what CycleLimit costs for settings that take each of
// its ways (a sweep over the cycle, blocks, a cycle table), from an empty
// table cache ("cold") and with the pool's table ready ("warm"), on every
// core and on one. At the end a summary prints each limit beside the exact
// probability of independent draws.

#include "bench/bench_common.h"
#include "core/cycle_limit.h"
#include "core/cycle_table_cache.h"
#include "core/engine_paths.h"
#include "stats/exact_probability.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvanel {
namespace {

struct TCase {
    const char* Name;
    TTrialSettings Settings;
};

// Pool 10's cards own 3277 values each, pool 99's 331.
const TCase Cases[] = {
    {"defaults", {99, 250, 2, 2, 0}},
    {"odd251", {99, 251, 2, 2, 0}},
    {"n4096_41x3", {99, 4096, 41, 41, 41}},
    {"n2^20", {99, 1 << 20, 10592, 10592, 0}},
    {"n2^30_pool10", {10, 1 << 30, 107380736, 0, 0}},
    {"pool10_n1e8_Amean", {10, 100'000'000, 10'000'611, 0, 0}},
    {"pool3_n1000001", {3, 1'000'001, 333'345, 333'315, 333'315}},
    {"products_n1000001", {1000000, 1'000'001, 62, 31, 31}},
    {"nmax_pool10_undermean", {10, INT32_MAX, 214'761'471, 214'761'471, 214'761'471}},
    {"nmax_pool99_allA", {99, INT32_MAX, 331 << 16, 0, 0}},
};

constexpr std::uint32_t Seed = 0;

// Cold: every iteration starts with no table, so a needed table's build counts.
void RegisterLimit(const TCase& c, bool cold, unsigned threads, std::optional<TEnginePath> path) {
    std::string name = "Limit/";
    name.append(c.Name).append(cold ? "/cold" : "/warm");
    if (threads != 0) {
        name.append("/threads:").append(std::to_string(threads));
    }
    if (path) {
        name.append("/").append(EnginePathName(*path));
    }
    benchmark::RegisterBenchmark(
        name.c_str(),
        [c, cold, threads, path](benchmark::State& state) {
        TDrawGenerator generator;
        generator.Seed(Seed);
        const TCycleLimitOptions options{TCycleLimitMethod::Auto, path, threads};
        if (!cold) {
            EnsureCycleTable(c.Settings.PoolSize);
        }
        for (auto _ : state) {
            if (cold) {
                ForgetCycleTables();
            }
            const auto limit = CycleLimit(c.Settings, generator.State(), options);
            benchmark::DoNotOptimize(limit);
        }
        state.counters["distinct"] = static_cast<double>(DistinctTrials(c.Settings.DrawsPerTrial));
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

void PrintFigures() {
    std::printf("\nLimits (seed %u) against the exact probability of independent draws:\n", Seed);
    std::printf("  %-24s %12s %22s %14s %14s %12s\n", "settings", "distinct", "hits", "limit", "exact", "limit-exact");
    for (const TCase& c : Cases) {
        const auto limit = CycleLimitForSeed(c.Settings, Seed);
        const double exact = HitProbability(c.Settings);
        std::printf("  %-24s %12lld %22lld %14.10f %14.10f %12.3e\n", c.Name, static_cast<long long>(limit->Trials),
                    static_cast<long long>(limit->Hits), limit->Ratio(), exact, limit->Ratio() - exact);
    }
}

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    using namespace corvanel;
    if (!InitializeBenchmarks(argc, argv)) {
        return 1;
    }
    std::printf("engine path: %s, %u threads\n", std::string(EnginePathName(ChosenEnginePath())).c_str(),
                std::thread::hardware_concurrency());
    // Every core, then one thread: its CPU time is the work itself, whatever
    // else the machine runs.
    for (const TCase& c : Cases) {
        RegisterLimit(c, true, 0, std::nullopt);
        RegisterLimit(c, false, 0, std::nullopt);
        RegisterLimit(c, true, 1, std::nullopt);
    }
    // The sweep on each vector path.
    for (const TEnginePath path : SupportedEnginePaths()) {
        if (path != TEnginePath::Reference) {
            RegisterLimit(Cases[0], false, 0, path);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    return 0;
}
