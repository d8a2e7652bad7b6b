// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Shared by the benchmarks: the window's default question, a call timed under
// a name of its own, the slow inputs' names, the check of the command line
// that every main starts with, and the clocks of the tables printed at the end.

#include "core/trial_engine.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace corvanel {

// The question the window opens with.
inline constexpr TTrialSettings DefaultQuestion{99, 250, 2, 2, 0};

// Times `work` under `name`, its result kept from the optimiser.
template <typename TWork>
void RegisterRepeated(const char* name, benchmark::TimeUnit unit, TWork work) {
    benchmark::RegisterBenchmark(name, [work](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(work());
        }
    })->Unit(unit);
}

// Each input timed by `run` in milliseconds, as "BM_SlowInput/" and its name.
template <typename TInput, std::size_t Count>
void RegisterSlowInputs(const TInput (&inputs)[Count], void (*run)(benchmark::State&, const TInput&)) {
    for (const TInput& input : inputs) {
        benchmark::RegisterBenchmark((std::string("BM_SlowInput/") + input.Name).c_str(), run, input)
            ->Unit(benchmark::kMillisecond);
    }
}

// Takes Google Benchmark's options from the command line; false, once the
// others are reported, when anything else is left.
inline bool InitializeBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

inline unsigned Cores() {
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// On a shared machine the wall clock also counts other programs' turns; the
// CPU time of this process (or of the programs it waited for) does not, so
// both are kept.
struct TSeconds {
    double Wall = 0;
    double Cpu = 0;
};

// CPU seconds so far of RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    const auto toSeconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

class TStopwatch {
public:
    explicit TStopwatch(int who = RUSAGE_SELF) : who_(who), cpu_(CpuSeconds(who)) {}
    TSeconds Elapsed() const {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
                CpuSeconds(who_) - cpu_};
    }

private:
    int who_;
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    double cpu_;
};

// The least of the repetitions on each clock, 0 standing for none yet.
inline void KeepBest(TSeconds& best, const TSeconds& elapsed) {
    best.Wall = best.Wall == 0 ? elapsed.Wall : std::min(best.Wall, elapsed.Wall);
    best.Cpu = best.Cpu == 0 ? elapsed.Cpu : std::min(best.Cpu, elapsed.Cpu);
}

// How many times faster than the reference; 0 for a time not measured.
inline double Ratio(double reference, double seconds) {
    return seconds > 0 ? reference / seconds : 0.0;
}

} // namespace corvanel
