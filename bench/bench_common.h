// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Shared by the benchmarks: the window's default question, a call timed under
// a name of its own, the slow inputs' names, and the check of the command line
// that every main starts with.

#include "core/trial_engine.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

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

} // namespace corvanel
