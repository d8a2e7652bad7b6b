// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Nanoseconds per draw of every engine path against the reference loop, and
// one whole trial of the largest draw count. At the end a summary gives each
// path's time per draw and its speed-up over the reference from this run.

#include "bench/bench_common.h"
#include "core/engine_paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace corvanel {
namespace {

// Times trials on the supported engine paths with Google Benchmark and compares them with the
// reference loop. main registers one benchmark for each mix of path, draw count and pool size,
// with all three written into its name. TSummaryReporter then reads those parts back from the
// names of finished runs, keeps the CPU seconds of a trial under them, and prints its tables once
// the library calls Finalize. The name's layout is therefore a contract between RegisterTrial and
// ReportRuns, and the constants below set both what is run and what is printed.
constexpr std::int32_t DrawCounts[] = {250, 10'000, 1'000'000, 100'000'000};
constexpr std::int32_t PoolSizes[] = {99, 2, 131076, 200000, -1, INT32_MIN};
constexpr std::int32_t WholeTrialDraws = INT32_MAX;
constexpr std::int32_t WholeTrialPool = 99;

// "dispatched" is RunTrial as the program calls it; the others force a path.
struct TBenchPath {
    std::string Name;
    TTrialTally (*Run)(TEnginePath, TDrawGenerator&, const TTrialSettings&);
    TEnginePath Path;
};

TTrialTally RunReference(TEnginePath, TDrawGenerator& generator, const TTrialSettings& settings) {
    return RunTrialReference(generator, settings);
}

TTrialTally RunDispatched(TEnginePath, TDrawGenerator& generator, const TTrialSettings& settings) {
    return RunTrial(generator, settings);
}

std::vector<TBenchPath> BenchPaths() {
    std::vector<TBenchPath> paths{{"reference", RunReference, TEnginePath::Reference},
                                  {"dispatched", RunDispatched, TEnginePath::Reference}};
    for (const TEnginePath path : SupportedEnginePaths()) {
        if (path != TEnginePath::Reference) {
            paths.push_back({std::string(EnginePathName(path)), RunTrialOn, path});
        }
    }
    return paths;
}

void RegisterTrial(const TBenchPath& path, std::int32_t draws, std::int32_t pool) {
    const std::string name = "Trial/" + path.Name + "/" + std::to_string(draws) + "/" + std::to_string(pool);
    // The captures are copies because main passes elements of a temporary vector, which is gone
    // before RunSpecifiedBenchmarks calls this.
    benchmark::RegisterBenchmark(name.c_str(), [path, draws, pool](benchmark::State& state) {
        TDrawGenerator generator;
        // Seeded once outside the timed loop, so the seeding is not measured and the paths start
        // from the same state.
        generator.Seed(1700000000u);
        const TTrialSettings settings{pool, draws, 0, 0, 0};
        for (auto _ : state) {
            TTrialTally tally = path.Run(path.Path, generator, settings);
            benchmark::DoNotOptimize(tally);
        }
        // The rate is draws times iterations over time; inverted, it reads as time per draw. A
        // trial of 1,000,000 draws in 2 ms comes to 2 ns.
        state.counters["per_draw"] = benchmark::Counter(
            static_cast<double>(draws), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    })->Unit(draws > 1'000'000 ? benchmark::kMillisecond : benchmark::kMicrosecond);
}

// Takes a copy to sort. The list must hold at least one value: with none, middle - 1 would wrap
// around. {1, 2, 3, 10} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Prints the usual console output, then the summary from the same runs.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates such as a mean over repetitions are left out, since the summary takes its
            // own median, and so are runs that made no iteration.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            std::istringstream name(run.benchmark_name());
            std::string group, path, draws, pool;
            std::getline(name, group, '/');
            std::getline(name, path, '/');
            std::getline(name, draws, '/');
            // getline stops at the next slash, so anything the library appends after the pool is
            // dropped and std::stoi sees a bare number.
            std::getline(name, pool, '/');
            // The adjusted time is per iteration in the run's own unit, and one iteration is one
            // trial: 2.5 ms gives 2.5 / 1e9 * 1e6 = 0.0025 s.
            const double cpuSeconds = run.GetAdjustedCPUTime() / 1e9 * ToNanoseconds(run.time_unit);
            cpuSeconds_[{path, std::stoi(draws), std::stoi(pool)}].push_back(cpuSeconds);
            if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) {
                paths_.push_back(path);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nns per draw (CPU time) and speed-up over the reference loop, same run:\n");
        for (const std::int32_t draws : DrawCounts) {
            PrintTable(draws);
        }
        std::printf("\nWhole trial of %d draws, pool %d, CPU seconds:\n", WholeTrialDraws, WholeTrialPool);
        for (const std::string& path : paths_) {
            const auto found = cpuSeconds_.find({path, WholeTrialDraws, WholeTrialPool});
            if (found != cpuSeconds_.end()) {
                std::printf("  %-10s %8.3f s\n", path.c_str(), Median(found->second));
            }
        }
    }

private:
    using TKey = std::tuple<std::string, std::int32_t, std::int32_t>;

    static double ToNanoseconds(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }

    double NsPerDraw(const std::string& path, std::int32_t draws, std::int32_t pool) const {
        const auto found = cpuSeconds_.find({path, draws, pool});
        // 0.0 stands for no measurement, as when a filter left the benchmark out; PrintTable turns
        // it into a dash.
        return found == cpuSeconds_.end() ? 0.0 : Median(found->second) * 1e9 / draws;
    }

    void PrintTable(std::int32_t draws) const {
        std::printf("\n%d draws\n%-11s", draws, "path");
        for (const std::int32_t pool : PoolSizes) {
            std::printf(" %17d", pool);
        }
        std::printf(" %17s\n", "median");
        for (const std::string& path : paths_) {
            std::vector<double> nsPerDraw, ratios;
            std::printf("%-11s", path.c_str());
            for (const std::int32_t pool : PoolSizes) {
                const double ns = NsPerDraw(path, draws, pool);
                const double reference = NsPerDraw("reference", draws, pool);
                if (ns <= 0.0 || reference <= 0.0) {
                    std::printf(" %17s", "-");
                    continue;
                }
                nsPerDraw.push_back(ns);
                // The last column is the median of these per-pool ratios, not the ratio of the
                // median times.
                ratios.push_back(reference / ns);
                std::printf(" %8.3f (%5.1fx)", ns, reference / ns);
            }
            if (!nsPerDraw.empty()) {
                std::printf(" %8.3f (%5.1fx)", Median(nsPerDraw), Median(ratios));
            }
            std::printf("\n");
        }
    }

    std::map<TKey, std::vector<double>> cpuSeconds_;
    std::vector<std::string> paths_;
};

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    using namespace corvanel;
    if (!InitializeBenchmarks(argc, argv)) {
        return 1;
    }
    std::printf("engine path chosen: %s\n", std::string(EnginePathName(ChosenEnginePath())).c_str());
    for (const std::int32_t draws : DrawCounts) {
        for (const std::int32_t pool : PoolSizes) {
            for (const TBenchPath& path : BenchPaths()) {
                RegisterTrial(path, draws, pool);
            }
        }
    }
    for (const TBenchPath& path : BenchPaths()) {
        RegisterTrial(path, WholeTrialDraws, WholeTrialPool);
    }
    TSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
