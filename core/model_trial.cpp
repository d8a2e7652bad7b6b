// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/model_trial.h"

#include "core/detail/model_kernel.h"
#include "core/generator_cycle.h"
#include "core/trial_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

namespace corvanel {

namespace {

constexpr std::uint32_t OneValueRange = GeneratorValueCount;                       // 2^15
constexpr std::uint32_t TwoValueRange = GeneratorValueCount * GeneratorValueCount; // 2^30

TDrawRule UniformRule(std::uint32_t denominator, std::uint32_t belowA, std::uint32_t belowB, std::uint32_t belowC) {
    TDrawRule rule;
    rule.TwoValues = denominator > OneValueRange;
    const std::uint32_t range = rule.TwoValues ? TwoValueRange : OneValueRange;
    const std::uint32_t scale = range / denominator;
    // Every product is at most scale * denominator <= range <= 2^30.
    rule.Accept = scale * denominator;
    rule.Below = {belowA * scale, belowB * scale, belowC * scale};
    return rule;
}

// One read of x as the rule says: one value, or two as first * 2^15 + second.
std::uint32_t ReadValue(TDrawGenerator& generator, bool twoValues) {
    const auto first = static_cast<std::uint32_t>(generator.Next());
    if (!twoValues) {
        return first;
    }
    return first * OneValueRange + static_cast<std::uint32_t>(generator.Next());
}

// The card of one draw: 0, 1, 2 for A, B, C, 3 for another.
std::int32_t DrawCard(TDrawGenerator& generator, const TDrawRule& rule) {
    std::uint32_t x = ReadValue(generator, rule.TwoValues);
    while (x >= rule.Accept) {
        x = ReadValue(generator, rule.TwoValues);
    }
    return x < rule.Below[0] ? 0 : x < rule.Below[1] ? 1 : x < rule.Below[2] ? 2 : 3;
}

void Count(TTrialTally& tally, std::int32_t card) {
    switch (card) {
    case 0: ++tally.A; break;
    case 1: ++tally.B; break;
    case 2: ++tally.C; break;
    default: break;
    }
}

// Draws of a deck of `deck` cards that read two values: those with more than
// 2^15 cards left.
std::uint64_t TwoValueDeckDraws(std::int32_t deck, std::int32_t draws) {
    const std::int64_t wide = std::int64_t{deck} - std::int64_t{OneValueRange};
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(wide, 0, draws));
}

// ---- The fast trials. Each reads exactly the values of the reference. ----

constexpr std::uint32_t Step(std::uint32_t state) {
    return TDrawGenerator::Step(state);
}
constexpr std::uint32_t Output(std::uint32_t state) {
    return static_cast<std::uint32_t>(TDrawGenerator::Output(state));
}

// Counts of a window of draws: how many read x below each card's limit and
// below Accept. A rejected x is above every limit, so it counts nowhere but
// is missing from Accepted.
std::uint32_t ReadFast(std::uint32_t& state, bool twoValues) {
    state = Step(state);
    if (!twoValues) {
        return Output(state);
    }
    const std::uint32_t first = Output(state);
    state = Step(state);
    return first * OneValueRange + Output(state);
}

void CountWindow(std::uint32_t& state, std::uint32_t reads, const TDrawRule& rule, lanes::TWindowCounts& counts) {
    for (std::uint32_t i = 0; i < reads; ++i) {
        const std::uint32_t x = ReadFast(state, rule.TwoValues);
        counts.Below[0] += x < rule.Below[0] ? 1u : 0u;
        counts.Below[1] += x < rule.Below[1] ? 1u : 0u;
        counts.Below[2] += x < rule.Below[2] ? 1u : 0u;
        counts.Accepted += x < rule.Accept ? 1u : 0u;
    }
}

// The chances trial from the counts of its first window of `draws` reads,
// `state` at the window's end: the draws the window's rejections left are
// read after it, a window at a time, until all are made.
TTrialTally FinishChanceTrial(std::uint32_t state, std::uint32_t draws, const TDrawRule& rule,
                              lanes::TWindowCounts counts) {
    while (counts.Accepted < draws) {
        CountWindow(state, draws - counts.Accepted, rule, counts);
    }
    return lanes::TallyFromBelow(counts);
}

TTrialTally ChanceTrialFast(std::uint32_t state, std::uint32_t draws, const TDrawRule& rule) {
    lanes::TWindowCounts counts;
    CountWindow(state, draws, rule, counts);
    return FinishChanceTrial(state, draws, rule, counts);
}

// Trials side by side in vector lanes, a group at a time: the lanes count
// each trial's first window, the rest is read one trial at a time.
void ChanceTrialsFast(TEnginePath path, std::uint32_t state, const TGeneratorJump& stride, std::uint32_t draws,
                      const TDrawRule& rule, std::span<TTrialTally> tallies) {
    const lanes::TChanceWindowKernel kernel = lanes::ChanceWindowKernel(path);
    // The lanes read on past the first window by the rejections expected and
    // four standard deviations more, so nearly every trial ends in them.
    const double rejected = 1.0 - rule.Accept / static_cast<double>(rule.TwoValues ? TwoValueRange : OneValueRange);
    const double expected = draws * rejected / (1.0 - rejected);
    const std::uint32_t extraReads = kernel == nullptr || rejected == 0
        ? 0u
        : static_cast<std::uint32_t>(std::min<double>(draws, std::ceil(expected + 4.0 * std::sqrt(expected)) + 1.0));
    const TGeneratorJump window = GeneratorJump((std::uint64_t{draws} + extraReads) * (rule.TwoValues ? 2u : 1u));
    constexpr std::size_t Group = 256;
    std::array<std::uint32_t, Group> starts{};
    std::array<lanes::TWindowCounts, Group> counts{};
    for (std::size_t first = 0; first < tallies.size(); first += Group) {
        const std::size_t count = std::min(Group, tallies.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            starts[i] = state;
            state = stride.Apply(state);
        }
        if (kernel != nullptr) {
            kernel(starts.data(), count, draws, extraReads, rule, counts.data());
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                counts[i] = {};
                std::uint32_t trialState = starts[i];
                CountWindow(trialState, draws, rule, counts[i]);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            tallies[first + i] = FinishChanceTrial(window.Apply(starts[i]), draws, rule, counts[i]);
        }
    }
}

// A deck's per-draw reading: its scale and acceptance depend on the draw
// index alone, so a batch works them out once.
struct TDeckStep {
    std::uint32_t Scale = 1;
    std::uint32_t Accept = 0;
};

TDeckStep DeckStepOf(std::int32_t remaining) {
    const auto left = static_cast<std::uint32_t>(remaining);
    const std::uint32_t range = left > OneValueRange ? TwoValueRange : OneValueRange;
    const std::uint32_t scale = range / left;
    return {scale, scale * left};
}

struct TDeckPlan {
    std::int32_t Deck = 0;
    std::int32_t Draws = 0;
    std::array<std::int32_t, 3> Copies{};
    std::vector<TDeckStep> Steps; // one per draw
};

TDeckPlan MakeDeckPlan(const TTrialSettings& settings, const TDrawModel& model) {
    TDeckPlan plan{settings.PoolSize, std::max(settings.DrawsPerTrial, 0), model.Copies, {}};
    plan.Steps.reserve(static_cast<std::size_t>(plan.Draws));
    for (std::int32_t i = 0; i < plan.Draws; ++i) {
        plan.Steps.push_back(DeckStepOf(plan.Deck - i));
    }
    return plan;
}

// Branch-free but for the rare rejection: the card's limits are products of
// the copies left, and the copies fall by the card drawn.
template <typename TStepAt>
TTrialTally DeckTrialFast(std::uint32_t state, std::int32_t deck, std::int32_t draws,
                          const std::array<std::int32_t, 3>& copies, TStepAt stepAt) {
    auto a = static_cast<std::uint32_t>(copies[0]);
    auto ab = a + static_cast<std::uint32_t>(copies[1]);
    auto abc = ab + static_cast<std::uint32_t>(copies[2]);
    std::uint32_t drawnA = 0;
    std::uint32_t drawnAB = 0;
    std::uint32_t drawnABC = 0;
    for (std::int32_t i = 0; i < draws; ++i) {
        const TDeckStep step = stepAt(i);
        const bool twoValues = deck - i > static_cast<std::int32_t>(OneValueRange);
        std::uint32_t x = ReadFast(state, twoValues);
        while (x >= step.Accept) {
            x = ReadFast(state, twoValues);
        }
        const std::uint32_t isA = x < a * step.Scale ? 1u : 0u;
        const std::uint32_t isAB = x < ab * step.Scale ? 1u : 0u;
        const std::uint32_t isABC = x < abc * step.Scale ? 1u : 0u;
        // A drawn card leaves its own and every later cumulative count.
        a -= isA;
        ab -= isAB;
        abc -= isABC;
        drawnA += isA;
        drawnAB += isAB;
        drawnABC += isABC;
    }
    return {static_cast<std::int32_t>(drawnA), static_cast<std::int32_t>(drawnAB - drawnA),
            static_cast<std::int32_t>(drawnABC - drawnAB)};
}

TTrialTally DeckTrialFast(std::uint32_t state, const TDeckPlan& plan) {
    return DeckTrialFast(state, plan.Deck, plan.Draws, plan.Copies,
                         [&plan](std::int32_t i) { return plan.Steps[static_cast<std::size_t>(i)]; });
}

// A batch's deck plan holds a step per draw; longer trials work each out.
constexpr std::int32_t MaxPlannedDeckDraws = 1 << 16;

} // namespace

std::uint32_t ChanceDenominatorOf(const TDrawModel& model) {
    std::uint32_t common = ChanceDenominator;
    for (const TChance& chance : model.Chances) {
        common = std::gcd(common, chance.Billionths);
    }
    return ChanceDenominator / common;
}

TDrawRule ChanceRule(const TDrawModel& model) {
    const std::uint32_t denominator = ChanceDenominatorOf(model);
    const std::uint32_t unit = ChanceDenominator / denominator;
    const std::uint32_t a = model.Chances[0].Billionths / unit;
    const std::uint32_t b = model.Chances[1].Billionths / unit;
    const std::uint32_t c = model.Chances[2].Billionths / unit;
    return UniformRule(denominator, a, a + b, a + b + c);
}

TDrawRule DeckRule(std::int32_t remaining, const std::array<std::int32_t, 3>& copies) {
    const auto a = static_cast<std::uint32_t>(copies[0]);
    const auto b = static_cast<std::uint32_t>(copies[1]);
    const auto c = static_cast<std::uint32_t>(copies[2]);
    return UniformRule(static_cast<std::uint32_t>(remaining), a, a + b, a + b + c);
}

std::uint64_t TrialStride(const TTrialSettings& settings, const TDrawModel& model) {
    if (settings.DrawsPerTrial <= 0) {
        return 0;
    }
    const auto draws = static_cast<std::uint64_t>(settings.DrawsPerTrial);
    switch (model.Kind) {
    case TDrawModelKind::Pool: return draws;
    case TDrawModelKind::Chances: return ChanceDenominatorOf(model) > OneValueRange ? 2 * draws : draws;
    case TDrawModelKind::Deck: return draws + TwoValueDeckDraws(settings.PoolSize, settings.DrawsPerTrial);
    }
    return draws;
}

TTrialTally RunModelTrialReference(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model) {
    if (model.Kind == TDrawModelKind::Pool) {
        return RunTrialReference(generator, settings);
    }
    const std::uint32_t start = generator.State();
    TTrialTally tally;
    if (model.Kind == TDrawModelKind::Chances) {
        const TDrawRule rule = ChanceRule(model);
        for (std::int32_t i = 0; i < settings.DrawsPerTrial; ++i) {
            Count(tally, DrawCard(generator, rule));
        }
    } else {
        std::array<std::int32_t, 3> copies = model.Copies;
        for (std::int32_t i = 0; i < settings.DrawsPerTrial; ++i) {
            const std::int32_t card = DrawCard(generator, DeckRule(settings.PoolSize - i, copies));
            if (card < 3) {
                --copies[static_cast<std::size_t>(card)];
            }
            Count(tally, card);
        }
    }
    generator.SetState(GeneratorJump(TrialStride(settings, model)).Apply(start));
    return tally;
}

TTrialTally RunModelTrial(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model) {
    if (model.Kind == TDrawModelKind::Pool) {
        return RunTrial(generator, settings);
    }
    const std::uint32_t start = generator.State();
    generator.SetState(GeneratorJump(TrialStride(settings, model)).Apply(start));
    if (settings.DrawsPerTrial <= 0) {
        return {};
    }
    if (model.Kind == TDrawModelKind::Chances) {
        return ChanceTrialFast(start, static_cast<std::uint32_t>(settings.DrawsPerTrial), ChanceRule(model));
    }
    return DeckTrialFast(start, settings.PoolSize, settings.DrawsPerTrial, model.Copies,
                         [deck = settings.PoolSize](std::int32_t i) { return DeckStepOf(deck - i); });
}

void RunModelTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                      const TDrawModel& model, std::span<TTrialTally> tallies) {
    if (model.Kind == TDrawModelKind::Pool) {
        RunTrialsOn(path, generator, settings, tallies);
        return;
    }
    if (path == TEnginePath::Reference || settings.DrawsPerTrial <= 0) {
        for (TTrialTally& tally : tallies) {
            tally = RunModelTrialReference(generator, settings, model);
        }
        return;
    }
    const TGeneratorJump stride = GeneratorJump(TrialStride(settings, model));
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    if (model.Kind == TDrawModelKind::Chances) {
        ChanceTrialsFast(path, generator.State(), stride, draws, ChanceRule(model), tallies);
    } else if (settings.DrawsPerTrial <= MaxPlannedDeckDraws) {
        const TDeckPlan plan = MakeDeckPlan(settings, model);
        std::uint32_t state = generator.State();
        for (TTrialTally& tally : tallies) {
            tally = DeckTrialFast(state, plan);
            state = stride.Apply(state);
        }
    } else {
        std::uint32_t state = generator.State();
        for (TTrialTally& tally : tallies) {
            TDrawGenerator trial;
            trial.SetState(state);
            tally = RunModelTrial(trial, settings, model);
            state = stride.Apply(state);
        }
    }
    generator.Advance(TrialStride(settings, model) * tallies.size());
}

void RunModelTrials(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model,
                    std::span<TTrialTally> tallies) {
    if (model.Kind == TDrawModelKind::Pool) {
        RunTrials(generator, settings, tallies);
        return;
    }
    RunModelTrialsOn(ChosenEnginePath(), generator, settings, model, tallies);
}

std::int64_t DistinctModelTrials(const TTrialSettings& settings, const TDrawModel& model) {
    const std::uint64_t stride = TrialStride(settings, model);
    if (stride == 0) {
        return 1;
    }
    const auto twos = static_cast<unsigned>(std::min(std::countr_zero(stride), 31));
    return std::int64_t{CycleLength >> twos};
}

std::int64_t DistinctModelTrialsAmong(const TTrialSettings& settings, const TDrawModel& model, std::int64_t trials) {
    return std::clamp<std::int64_t>(trials, 0, DistinctModelTrials(settings, model));
}

bool HasModelCycleLimit(const TDrawModel& model) {
    return IsPlainPool(model);
}

std::optional<TCycleLimit> ModelCycleLimit(const TTrialSettings& settings, const TDrawModel& model,
                                           std::uint32_t firstState, std::stop_token stop) {
    if (!HasModelCycleLimit(model)) {
        return std::nullopt;
    }
    return CycleLimit(settings, firstState, stop);
}

} // namespace corvanel
