// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Time for the exact answers of the chances and deck models and of the
// exchange: everyday questions (needs up to 5, a 60-card deck, chances of
// 0.5 % and more, an exchange every 100 draws or more) and the slowest
// inputs we found.

#include "stats/model_planner.h"
#include "stats/model_probability.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

namespace corvanel {
namespace {

enum class TWork { Hit, Miss, Fewest, Expected, Curve, Plan };

struct TInput {
    const char* Name;
    TTrialSettings Settings;
    TDrawModel Model;
};

const TInput Inputs[] = {
    {"pickups_075_needs_5_5_exchange_200", {0, 1000, 5, 5, 0}, ChancesModel(7'500'000, 7'500'000, 0, {200, 0})},
    {"chances_05_needs_5_5_5_exchange_100", {0, 600, 5, 5, 5}, ChancesModel(5'000'000, 5'000'000, 5'000'000, {100, 0})},
    {"chances_05_needs_5_5_5_exchange_300",
     {0, 1200, 5, 5, 5},
     ChancesModel(5'000'000, 5'000'000, 5'000'000, {300, 0})},
    {"chances_05_needs_5_5_5", {0, 1400, 5, 5, 5}, ChancesModel(5'000'000, 5'000'000, 5'000'000)},
    {"pool_200_needs_5_5_5_exchange_100",
     {200, 700, 5, 5, 5},
     TDrawModel{TDrawModelKind::Pool, {}, {1, 1, 1}, {100, 0}}},
    {"deck60_4_4_10_opening_7", {60, 7, 1, 1, 1}, DeckModel(4, 4, 10)},
    {"deck60_4_4_4_needs_4_4_4", {60, 30, 4, 4, 4}, DeckModel(4, 4, 4)},
    // Larger than everyday: the slowest we found that still run in a short bench.
    {"chances_1_needs_50_50_50_exchange_100",
     {0, 5000, 50, 50, 50},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0})},
    {"deck100000_1000x3_needs_10x3", {100000, 2000, 10, 10, 10}, DeckModel(1000, 1000, 1000)},
    {"chances_05_needs_50_50_50_exchange_300",
     {0, 20000, 50, 50, 50},
     ChancesModel(5'000'000, 5'000'000, 5'000'000, {300, 0})},
    // Almost every draw gives a needed card: no draws to skip.
    {"chances_33_needs_50_50_50_exchange_100",
     {0, 200, 50, 50, 50},
     ChancesModel(333'333'333, 333'333'333, 333'333'333, {100, 0})},
    // Needs whose capped law has millions of states or thousands of rows:
    // the rows of the unmet needs are taken directly.
    {"chances_1_needs_200_200_200_exchange_100",
     {0, 16000, 200, 200, 200},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0})},
    {"chances_1_needs_1_1_2000_exchange_100",
     {0, 100000, 1, 1, 2000},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0})},
    // Needs of thousands on one card: a row keeps only its span.
    {"chances_1_needs_1_1_20000_exchange_10",
     {0, 180000, 1, 1, 20000},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {10, 0})},
    {"chances_1_needs_20000_exchange_10", {0, 180000, 20000, 0, 0}, ChancesModel(10'000'000, 0, 0, {10, 0})},
    // Needs of thousands on every card: the counts add up to the card
    // draws, so a row's span stays narrow.
    {"chances_1_needs_2000x3_exchange_100",
     {0, 150000, 2000, 2000, 2000},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {100, 0})},
    // Waits past a million draws, summed a run of exchanges at a time.
    {"chances_01_needs_1_1_2000_exchange_1000",
     {0, 1'000'000, 1, 1, 2000},
     ChancesModel(1'000'000, 1'000'000, 1'000'000, {1000, 0})},
    {"chances_01_needs_500_500_500_exchange_1000",
     {0, 370'000, 500, 500, 500},
     ChancesModel(1'000'000, 1'000'000, 1'000'000, {1000, 0})},
    // A card with no chance and a need of 20000 beside two that settle
    // after about 1000 card draws.
    {"chances_0_1_1_needs_20000_5_5_exchange_100",
     {0, 2'000'000, 20000, 5, 5},
     ChancesModel(0, 10'000'000, 10'000'000, {100, 0})},
    // Waits of billions of draws: a few card draws between exchanges, or
    // every need met long before the first.
    {"chances_1e-7_needs_5_5_5_exchange_2e9",
     {0, 1'000'000'000, 5, 5, 5},
     ChancesModel(100, 100, 100, {2'000'000'000, 0})},
    {"chances_1_needs_50_50_50_exchange_1e9",
     {0, 6000, 50, 50, 50},
     ChancesModel(10'000'000, 10'000'000, 10'000'000, {1'000'000'000, 0})},
};

void Run(benchmark::State& state, const TInput& input, TWork work) {
    for (auto _ : state) {
        switch (work) {
        case TWork::Hit: benchmark::DoNotOptimize(HitProbability(input.Settings, input.Model)); break;
        case TWork::Miss: benchmark::DoNotOptimize(MissProbability(input.Settings, input.Model)); break;
        case TWork::Fewest: benchmark::DoNotOptimize(FewestDrawsFor(input.Settings, input.Model, 0.9)); break;
        case TWork::Expected: benchmark::DoNotOptimize(ExpectedDraws(input.Settings, input.Model)); break;
        case TWork::Curve: benchmark::DoNotOptimize(HitCurve(input.Settings, input.Model, 1001)); break;
        case TWork::Plan: benchmark::DoNotOptimize(ComputeDrawPlan(input.Settings, input.Model, 1001)); break;
        }
    }
}

const int Registered = [] {
    const std::pair<TWork, const char*> works[] = {{TWork::Hit, "hit"},       {TWork::Miss, "miss"},
                                                   {TWork::Fewest, "fewest"}, {TWork::Expected, "expected"},
                                                   {TWork::Curve, "curve"},   {TWork::Plan, "plan"}};
    for (const TInput& input : Inputs) {
        // Not a structured binding: clang before 16 cannot capture one.
        for (const auto& entry : works) {
            const TWork work = entry.first;
            benchmark::RegisterBenchmark((std::string(entry.second) + "/" + input.Name).c_str(),
                                         [&input, work](benchmark::State& state) {
                Run(state, input, work);
            })->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

} // namespace
} // namespace corvanel

BENCHMARK_MAIN();
