// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Batches of the chances and the deck models against the plain loop (one draw
// at a time, built at -O2 on its own): on one thread and on every core. At
// the end a table gives trials and draws a second and the ratios to the plain
// loop from this run; the batches' hits are checked against the plain loop's.

#include "bench/bench_common.h"
#include "bench/reference_trials.h"
#include "core/engine_paths.h"
#include "core/model_trial.h"
#include "run/run_loop.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace corvanel {
namespace {

constexpr std::uint32_t Seed = 1765874123u;

struct TModelCase {
    std::string Name;
    TTrialSettings Settings;
    TDrawModel Model;
    std::int64_t Trials;
};

// About 3 * 10^8 draws each, so the plain loop takes a second or less.
std::vector<TModelCase> Cases() {
    std::vector<TModelCase> cases;
    const auto add = [&](std::string name, TTrialSettings settings, TDrawModel model) {
        const std::int64_t draws = std::max(settings.DrawsPerTrial, 1);
        cases.push_back({std::move(name), settings, model, std::min<std::int64_t>(20'000'000, 300'000'000 / draws)});
    };
    // Two pickups at 0.75 %, five copies each, an exchange every 200 draws.
    add("chances 600", {0, 600, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0}));
    // 0.1234567 %: a denominator of 10^9, two values a draw.
    add("chances 10^9", {0, 600, 1, 1, 0}, ChancesModel(1'234'567, 7'500'000, 0));
    add("chances 10", {0, 10, 1, 0, 0}, ChancesModel(7'500'000, 0, 0));
    // Short trials of two pickups: the lanes count one more card.
    add("chances 10 AB", {0, 10, 1, 1, 0}, ChancesModel(7'500'000, 7'500'000, 0));
    // Long trials: blocks of few trials, each in lanes of its own.
    add("chances 10^5", {0, 100'000, 700, 700, 0}, ChancesModel(7'500'000, 7'500'000, 0));
    add("deck 60 of 7", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10));
    add("deck 60 of 30", {60, 30, 2, 2, 2}, DeckModel(4, 4, 10));
    return cases;
}

std::map<std::string, std::map<std::string, TSeconds>> measured;
std::map<std::string, std::map<std::string, std::int64_t>> hitsOf;

template <typename TWork>
void Measure(benchmark::State& state, const TModelCase& c, const std::string& runner, TWork work) {
    for (auto _ : state) {
        const TStopwatch stopwatch;
        hitsOf[c.Name][runner] = work();
        const TSeconds elapsed = stopwatch.Elapsed();
        state.SetIterationTime(elapsed.Wall);
        KeepBest(measured[c.Name][runner], elapsed);
        state.counters["trials/s"] = static_cast<double>(c.Trials) / elapsed.Wall;
    }
}

void Register(const TModelCase& c) {
    benchmark::RegisterBenchmark(
        ("Plain/" + c.Name).c_str(),
        [c](benchmark::State& state) {
        Measure(state, c, "plain", [&c] { return ReferenceModelHits(Seed, c.Settings, c.Model, c.Trials); });
        })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const unsigned threads : {1u, Cores()}) {
        const std::string runner = threads == 1 ? "1 thread" : "all cores";
        benchmark::RegisterBenchmark(
            ("Batch/" + c.Name + "/" + runner).c_str(),
            [c, threads, runner](benchmark::State& state) {
            Measure(state, c, runner, [&c, threads]() -> std::int64_t {
                TRunTotals totals;
                TDrawGenerator generator;
                TRunLoop loop(totals, generator);
                loop.Start(Seed);
                TBatchOptions options;
                options.Trials = static_cast<std::int32_t>(c.Trials);
                options.Threads = threads;
                loop.RunBatch(c.Settings, c.Model, options);
                return totals.HitCount;
            });
            })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
}

void PrintSummary() {
    std::printf("\nTrials and draws a second, best of this run's repetitions, ratio to the plain loop; %u cores, "
                "path %s\n",
                Cores(), std::string(EnginePathName(ChosenEnginePath())).c_str());
    std::printf("%-14s | %-32s | %-55s | %s\n", "", "CPU time", "wall clock", "");
    std::printf("%-14s | %10s %21s | %10s %21s %22s | %s\n", "model", "plain loop", "1 thread", "plain loop",
                "1 thread", "all cores (draws/s)", "hits agree");
    for (const TModelCase& c : Cases()) {
        auto& runs = measured[c.Name];
        const TSeconds plain = runs["plain"];
        const auto rate = [&](double s) { return s > 0 ? static_cast<double>(c.Trials) / s : 0.0; };
        const double draws = static_cast<double>(c.Trials) * c.Settings.DrawsPerTrial;
        const auto& hits = hitsOf[c.Name];
        const bool agree =
            hits.size() == 3 && hits.at("plain") == hits.at("1 thread") && hits.at("plain") == hits.at("all cores");
        std::printf("%-14s | %10.4g %10.4g (%6.1fx) | %10.4g %10.4g (%6.1fx) %10.4g (%6.1fx) %9.3g | %s\n",
                    c.Name.c_str(), rate(plain.Cpu), rate(runs["1 thread"].Cpu), Ratio(plain.Cpu, runs["1 thread"].Cpu),
                    rate(plain.Wall), rate(runs["1 thread"].Wall), Ratio(plain.Wall, runs["1 thread"].Wall),
                    rate(runs["all cores"].Wall), Ratio(plain.Wall, runs["all cores"].Wall),
                    draws / runs["all cores"].Wall,
                    hits.size() < 3 ? "-"
                        : agree     ? "yes"
                                    : "NO");
    }
}

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    using namespace corvanel;
    if (!InitializeBenchmarks(argc, argv)) {
        return 1;
    }
    for (const TModelCase& c : Cases()) {
        Register(c);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
