// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Cycle tables: what a table costs to build and to keep, what a trial costs
// with one against simulating its draws in lanes, where the two meet, and
// whole batches of trials as the headless runs make them. At the end a summary
// prints these figures from the same run.

#include "bench/bench_common.h"
#include "core/cycle_table.h"
#include "core/cycle_table_cache.h"
#include "core/engine_paths.h"
#include "core/generator_cycle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace corvanel {
namespace {

// Measures table builds, single trials and whole batches, besides CyclePosition alone. The arrays
// below drive both main, which registers benchmarks for their entries, and TSummaryReporter, which
// prints a line for each entry. The two sides are joined only by benchmark names: the reporter
// stores the seconds of a run under its name, and Finalize spells the names out again to look them
// up, so both must change together. Trials and batches share the table cache, both asking for
// TrialPool, and a batch empties it first so that the build counts.
constexpr std::int32_t TrialPool = 99;

// Pools by how many generator values their cards own: 1, 2, 99, 330, 993
// (the default pool) and all 32768.
constexpr std::int32_t BuildPools[] = {-1, 200000, 1000, 300, 99, 0};

// Around the break-even, then long trials.
constexpr std::int32_t NearBreakEven[] = {2'000, 4'000, 5'000, 6'000, 7'000, 8'000, 10'000, 12'000, 16'000};
constexpr std::int32_t LongDraws[] = {1'000'000, 100'000'000, INT32_MAX};

// The word goes into the benchmark's name, where Finalize looks for it as "Build/direct/" or
// "Build/pass/".
const char* BuildName(TCycleTable::TBuild how) {
    return how == TCycleTable::TBuild::Direct ? "direct" : "pass";
}

// Calls TCycleTable::Build itself instead of EnsureCycleTable, so a table already in the cache
// cannot take the place of the build being timed.
void RegisterBuild(TCycleTable::TBuild how, std::int32_t pool) {
    const std::string name = std::string("Build/") + BuildName(how) + "/" + std::to_string(pool);
    benchmark::RegisterBenchmark(
        name.c_str(),
        [how, pool](benchmark::State& state) {
        std::size_t bytes = 0;
        for (auto _ : state) {
            auto table = TCycleTable::Build(pool, how);
            bytes = table->MemoryBytes();
            benchmark::DoNotOptimize(table);
        }
        state.counters["values"] = CardValueTotal(CardValueCounts(pool));
        state.counters["MB"] = static_cast<double>(bytes) / 1e6;
        })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
}

// "table" uses a ready table; "lanes" simulates on the fastest vector path.
void RegisterTrial(bool useTable, std::int32_t draws) {
    const std::string name = std::string("Trial/") + (useTable ? "table/" : "lanes/") + std::to_string(draws);
    benchmark::RegisterBenchmark(name.c_str(), [useTable, draws](benchmark::State& state) {
        // Fetched before the timed loop, so a build is never part of a trial's time.
        const auto table = EnsureCycleTable(TrialPool);
        const TEnginePath lanes = SupportedEnginePaths().front();
        TDrawGenerator generator;
        generator.Seed(1700000000u);
        // The generator is not reseeded between iterations: each trial goes on from the state the
        // one before left.
        for (auto _ : state) {
            // The needs are all 0, as only the tally is used and no hit is decided.
            const TTrialTally tally = useTable ? table->RunTrial(generator, draws)
                                               : RunTrialOn(lanes, generator, {TrialPool, draws, 0, 0, 0});
            benchmark::DoNotOptimize(tally);
        }
    })->Unit(!useTable && draws > 1'000'000 ? benchmark::kMillisecond : benchmark::kMicrosecond);
}

// A batch as the headless runs make one, on one thread: the table's build
// from an empty cache, then every trial through RunTrialWithTable.
void RegisterBatch(std::int32_t trials, std::int32_t draws) {
    const std::string name = "Batch/" + std::to_string(trials) + "x" + std::to_string(draws);
    benchmark::RegisterBenchmark(
        name.c_str(),
        [trials, draws](benchmark::State& state) {
        for (auto _ : state) {
            // Without this, a table left by an earlier benchmark could be reused and the build
            // would be missing from the time.
            ForgetCycleTables();
            const auto table = EnsureCycleTable(TrialPool);
            TDrawGenerator generator;
            generator.Seed(1700000000u);
            std::int64_t hits = 0;
            for (std::int32_t i = 0; i < trials; ++i) {
                const TTrialSettings settings{TrialPool, draws, 2, 2, 0};
                hits += IsHit(settings, RunTrialWithTable(generator, settings, table.get()));
            }
            benchmark::DoNotOptimize(hits);
        }
        })
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
}

void CyclePositionBench(benchmark::State& state) {
    std::uint32_t value = 12345u;
    for (auto _ : state) {
        // Each result feeds the next input, so the calls cannot overlap and the time is that of
        // one call after another. The product wraps modulo 2^32: the first input is 12345 *
        // 2654435761 mod 2^32 = 2703968361.
        value = CyclePosition(value * 2654435761u);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(CyclePositionBench)->Name("CyclePosition");

// Collects each benchmark's CPU and wall time per iteration for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as a mean or median are left out, and so is a run without
            // iterations, which has no time per iteration.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                // The name as registered, without the suffixes the library adds for settings such
                // as iterations or real time; the lookups in Finalize depend on this.
                const std::string& name = run.run_name.function_name;
                // The time comes in the benchmark's own unit: 250 in microseconds becomes 250 *
                // 1e-6 = 0.00025 s. Repetitions of one benchmark overwrite each other, so the last
                // one stays.
                seconds_[name] = run.GetAdjustedCPUTime() * Scale(run.time_unit);
                wallSeconds_[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nBuild, ms (CPU):\n");
        for (const std::int32_t pool : BuildPools) {
            std::printf("  pool %11d, %5u values: direct %9s, pass %9s\n", pool, CardValueTotal(CardValueCounts(pool)),
                        Ms("Build/direct/" + std::to_string(pool)).c_str(),
                        Ms("Build/pass/" + std::to_string(pool)).c_str());
        }
        std::printf("\nTrial, pool %d, us (CPU): table against lanes\n", TrialPool);
        std::int32_t breakEven = 0;
        for (const std::int32_t draws : NearBreakEven) {
            const double table = Seconds("Trial/table/" + std::to_string(draws));
            const double lanes = Seconds("Trial/lanes/" + std::to_string(draws));
            std::printf("  %10d draws: %8.3f against %8.3f\n", draws, table * 1e6, lanes * 1e6);
            // The counts ascend and 0 means none found yet, so the first win stays: slower at
            // 5,000 but faster at 6,000 gives 6,000, whatever follows. A count not measured on
            // both sides has a time of 0 and is passed over.
            if (breakEven == 0 && table > 0 && lanes > 0 && table < lanes) {
                breakEven = draws;
            }
        }
        for (const std::int32_t draws : LongDraws) {
            const double table = Seconds("Trial/table/" + std::to_string(draws));
            const double lanes = Seconds("Trial/lanes/" + std::to_string(draws));
            std::printf("  %10d draws: %8.3f against %12.1f (%.0fx)\n", draws, table * 1e6, lanes * 1e6,
                        table > 0 ? lanes / table : 0.0);
        }
        std::printf("  first measured count where the table is faster: %d (RunTrial uses it from %d)\n", breakEven,
                    MinCycleTableDraws);
        std::printf("\nBatches on one thread, build included (wall time is CPU time on an idle core):\n");
        for (const auto& [name, seconds] : seconds_) {
            if (name.find("Batch/") == 0) {
                // The 6 skips "Batch/". at() finds its entry because ReportRuns fills both maps
                // together.
                std::printf("  %-22s %8.3f s CPU, %8.3f s wall\n", name.c_str() + 6, seconds, wallSeconds_.at(name));
            }
        }
        std::printf("\nTable memory: %.2f MB each, cache of at most %zu\n",
                    static_cast<double>(TCycleTable::CheckpointCount * sizeof(TCardCounts)) / 1e6,
                    CycleTableCacheCapacity);
    }

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1.0;
        case benchmark::kMillisecond: return 1e-3;
        case benchmark::kMicrosecond: return 1e-6;
        default: return 1e-9;
        }
    }

    // Gives 0 for a benchmark that did not run, for example one filtered out; callers test for
    // this before they divide or compare.
    double Seconds(const std::string& name) const {
        const auto found = seconds_.find(name);
        return found == seconds_.end() ? 0.0 : found->second;
    }

    // 0.0125 s gives "12.500". A build not measured gives "-", as for pool 0, which gets no direct
    // build in main.
    std::string Ms(const std::string& name) const {
        const double seconds = Seconds(name);
        if (seconds <= 0) {
            return "-";
        }
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", seconds * 1e3);
        return text;
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> wallSeconds_;
};

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    using namespace corvanel;
    if (!InitializeBenchmarks(argc, argv)) {
        return 1;
    }
    std::printf("engine path for lanes and passes: %s\n",
                std::string(EnginePathName(SupportedEnginePaths().front())).c_str());
    for (const std::int32_t pool : BuildPools) {
        // A direct build of all 32768 values would take minutes.
        if (CardValueTotal(CardValueCounts(pool)) <= 1000) {
            RegisterBuild(TCycleTable::TBuild::Direct, pool);
        }
        // Only these three get a pass build, with 993, 2 and 32768 values; the other pools show
        // "-" in that column.
        if (pool == 99 || pool == 200000 || pool == 0) {
            RegisterBuild(TCycleTable::TBuild::Pass, pool);
        }
    }
    for (const std::int32_t draws : NearBreakEven) {
        RegisterTrial(true, draws);
        RegisterTrial(false, draws);
    }
    for (const std::int32_t draws : LongDraws) {
        RegisterTrial(true, draws);
        RegisterTrial(false, draws);
    }
    RegisterBatch(1'000'000, 1'000'000);
    RegisterBatch(10'000, INT32_MAX);
    TSummaryReporter reporter;
    // The library calls the reporter's Finalize before this returns, so the summary is printed
    // here and needs no call after Shutdown.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
