// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Trials per second of whole batches against the plain one-draw-at-a-time
// loop (built at -O2 on its own), for the settings corvanel-cli is judged by:
// in process on one thread and on every core, and the corvanel-cli process
// itself, start to exit. At the end a table gives the figures of this run and
// their ratios to the plain loop, and the lines per second of --log.

#include "bench/bench_common.h"
#include "bench/reference_trials.h"
#include "core/engine_paths.h"
#include "run/run_loop.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Times the same seeded trials through ReferenceHits, through TRunLoop::RunBatch on one thread and
// on all cores, and by starting corvanel-cli as a child process. main registers everything first,
// the library then runs it, and each timed repetition goes through Record, which leaves the best
// times in the shared map measured. PrintSummary comes last and finds its figures by the same case
// and runner strings that the registrations used, so a name must be changed in both places.
// environ passes this process's environment on to posix_spawn.
extern char** environ;

namespace corvanel {
namespace {

constexpr std::uint32_t Seed = 1765874123u;
constexpr TTrialSettings Initial{99, 250, 2, 2, 0};

struct TBenchCase {
    std::string Name;
    TTrialSettings Settings;
    // At most 10^7 by the way Cases sets it, so RegisterBatch can narrow it to 32 bits without
    // loss.
    std::int64_t Trials;
};

// 10^7 trials, but at most about 2.5 * 10^9 draws, so the plain loop's run
// stays within seconds; the figures are per trial either way.
std::vector<TBenchCase> Cases() {
    std::vector<TBenchCase> cases;
    const auto add = [&](std::string name, TTrialSettings settings) {
        const std::int64_t draws = std::max(settings.DrawsPerTrial, 1);
        // 250 draws give 2.5 * 10^9 / 250 = 10^7 trials, exactly the upper limit; 10,000 draws
        // give only 250,000.
        cases.push_back({std::move(name), settings, std::min<std::int64_t>(10'000'000, 2'500'000'000 / draws)});
    };
    add("default", Initial);
    for (const std::int32_t nums : {1, 10, 10'000}) {
        add("nums " + std::to_string(nums), {99, nums, 2, 2, 0});
    }
    for (const std::int32_t pool : {2, 131076, 200000, -1, INT32_MIN}) {
        add("pool " + std::to_string(pool), {pool, 250, 2, 2, 0});
    }
    return cases;
}

// Seconds per run, by case and runner, the least of the repetitions.
std::map<std::string, std::map<std::string, TSeconds>> measured;

// Hands one repetition to the library as manual time and to the summary through measured. The
// counters are overwritten and end with the last repetition's figures, while KeepBest holds the
// least wall and the least CPU time, possibly from different repetitions.
void Record(benchmark::State& state, const std::string& caseName, const std::string& runner, TSeconds elapsed,
            std::int64_t trials) {
    state.SetIterationTime(elapsed.Wall);
    KeepBest(measured[caseName][runner], elapsed);
    state.counters["trials/s"] = static_cast<double>(trials) / elapsed.Wall;
    state.counters["cpu_s"] = elapsed.Cpu;
}

// The lambda copies the case because it runs later, from RunSpecifiedBenchmarks, when the vector
// main looped over is gone.
void RegisterReference(const TBenchCase& c) {
    benchmark::RegisterBenchmark(
        ("Reference/" + c.Name).c_str(),
        [c](benchmark::State& state) {
        for (auto _ : state) {
            const TStopwatch stopwatch;
            benchmark::DoNotOptimize(ReferenceHits(Seed, c.Settings, c.Trials));
            Record(state, c.Name, "reference", stopwatch.Elapsed(), c.Trials);
        }
        })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void RegisterBatch(const TBenchCase& c, unsigned threads) {
    const std::string runner = threads == 1 ? "1 thread" : "all cores";
    benchmark::RegisterBenchmark(
        ("Batch/" + c.Name + "/" + runner).c_str(),
        [c, threads, runner](benchmark::State& state) {
        for (auto _ : state) {
            // Each repetition gets new objects and the same seed, so none builds on the totals of
            // the one before. Constructing them is not timed.
            TRunTotals totals;
            TDrawGenerator generator;
            TRunLoop loop(totals, generator);
            const TStopwatch stopwatch;
            loop.Start(Seed);
            TBatchOptions options;
            options.Trials = static_cast<std::int32_t>(c.Trials);
            options.Threads = threads;
            loop.RunBatch(c.Settings, options);
            benchmark::DoNotOptimize(totals);
            Record(state, c.Name, runner, stopwatch.Elapsed(), c.Trials);
        }
        })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

// Runs the program to its exit, standard output to /dev/null.
std::optional<TSeconds> RunProgram(std::vector<std::string> args) {
    // The path becomes argv[0]. It must be inserted before the loop below, which stores pointers
    // into these strings.
    args.insert(args.begin(), CORVANEL_CLI_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A child's CPU time is added to RUSAGE_CHILDREN only once it has been waited for, so
    // Elapsed() must come after waitpid.
    const TStopwatch stopwatch(RUSAGE_CHILDREN);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: waitpid is reached only if a child was started, and status is read only
    // after waitpid has filled it. A child ended by a signal or with a nonzero code gives no time.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return stopwatch.Elapsed();
}

void RegisterProgram(const std::string& name, std::vector<std::string> args, std::int64_t trials) {
    benchmark::RegisterBenchmark(
        ("Program/" + name).c_str(),
        [name, args, trials](benchmark::State& state) {
        for (auto _ : state) {
            const std::optional<TSeconds> elapsed = RunProgram(args);
            if (!elapsed) {
                // An empty result holds no time to record, and a range loop over the state has to
                // be left by hand after SkipWithError.
                state.SkipWithError("corvanel-cli did not run to a clean exit");
                return;
            }
            Record(state, "program", name, *elapsed, trials);
        }
        })
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

void PrintSummary() {
    std::printf("\nTrials per second and the ratio to the plain loop, best of this run's repetitions; %u cores, "
                "path %s\n",
                Cores(), std::string(EnginePathName(ChosenEnginePath())).c_str());
    std::printf("%-16s | %-34s | %-60s\n", "", "CPU time", "wall clock");
    std::printf("%-16s | %12s %21s | %12s %21s %21s\n", "settings", "plain loop", "1 thread", "plain loop", "1 thread",
                "all cores");
    // Cases() builds the same list again, so its names match the keys in measured. For a benchmark
    // that was filtered out, [] creates an entry with zero times, and rate and Ratio turn these
    // into 0 instead of dividing by them.
    for (const TBenchCase& c : Cases()) {
        auto& runs = measured[c.Name];
        const TSeconds reference = runs["reference"];
        const auto rate = [&](double s) { return s > 0 ? static_cast<double>(c.Trials) / s : 0.0; };
        std::printf("%-16s | %12.4g %12.4g (%5.1fx) | %12.4g", c.Name.c_str(), rate(reference.Cpu),
                    rate(runs["1 thread"].Cpu), Ratio(reference.Cpu, runs["1 thread"].Cpu), rate(reference.Wall));
        for (const char* runner : {"1 thread", "all cores"}) {
            const double s = runs[runner].Wall;
            std::printf(" %12.4g (%5.1fx)", rate(s), Ratio(reference.Wall, s));
        }
        std::printf("\n");
    }
    auto& program = measured["program"];
    // The default case also has 10^7 trials, so its seconds compare directly with those of the
    // program runs.
    const TSeconds reference = measured["default"]["reference"];
    std::printf("\ncorvanel-cli, default settings, 10^7 trials, whole process (plain loop: %.3f s CPU, %.3f s "
                "wall):\n",
                reference.Cpu, reference.Wall);
    for (const char* runner : {"1 thread", "all cores"}) {
        const TSeconds s = program[runner];
        std::printf("  %-10s %7.3f s CPU (%5.1fx), %7.3f s wall (%5.1fx)\n", runner, s.Cpu, Ratio(reference.Cpu, s.Cpu),
                    s.Wall, Ratio(reference.Wall, s.Wall));
    }
    const TSeconds log = program["log"];
    // Counts one line per trial for the 10^7 trials that main asks for.
    std::printf("  --log to /dev/null: %.3f s wall, %.3g lines per second\n", log.Wall,
                log.Wall > 0 ? 1e7 / log.Wall : 0.0);
}

} // namespace
} // namespace corvanel

int main(int argc, char** argv) {
    using namespace corvanel;
    if (!InitializeBenchmarks(argc, argv)) {
        return 1;
    }
    for (const TBenchCase& c : Cases()) {
        RegisterReference(c);
        RegisterBatch(c, 1);
        RegisterBatch(c, Cores());
    }
    const std::vector<std::string> run{"--seed", std::to_string(Seed), "--trials", "10000000", "--quiet"};
    // Works on a copy of run, so the options of one registration do not carry over into the next.
    auto withArgs = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = run;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    RegisterProgram("1 thread", withArgs({"--threads", "1"}), 10'000'000);
    // No --threads here: the number of threads is left to the program.
    RegisterProgram("all cores", run, 10'000'000);
    RegisterProgram("log", withArgs({"--log"}), 10'000'000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
