// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/model_trial.h"

#include "core/detail/engine_table.h"
#include "core/detail/model_kernel.h"
#include "core/generator_cycle.h"
#include "core/trial_batch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace corvanel {

namespace {

using lanes::OneValueRange;
using lanes::TwoValueRange;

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

// Counts of a window of draws: how many read x below each card's limit and
// below Accept. A rejected x is above every limit, so it counts nowhere but
// is missing from Accepted.
void CountWindow(std::uint32_t& state, std::uint32_t reads, const TDrawRule& rule, lanes::TWindowCounts& counts) {
    for (std::uint32_t i = 0; i < reads; ++i) {
        const std::uint32_t x = lanes::ReadFast(state, rule.TwoValues);
        counts.Below[0] += x < rule.Below[0] ? 1u : 0u;
        counts.Below[1] += x < rule.Below[1] ? 1u : 0u;
        counts.Below[2] += x < rule.Below[2] ? 1u : 0u;
        counts.Accepted += x < rule.Accept ? 1u : 0u;
    }
}

// From this many reads a window runs in lanes of its own, when the path
// has them: setting up the lanes costs about as much as a hundred reads.
constexpr std::uint32_t MinLaneReads = 1024;

void CountWindowWith(lanes::TChanceLaneKernel laneKernel, std::uint32_t& state, std::uint32_t reads,
                     const TDrawRule& rule, lanes::TWindowCounts& counts) {
    if (laneKernel == nullptr || reads < MinLaneReads) {
        CountWindow(state, reads, rule, counts);
        return;
    }
    laneKernel(state, reads, rule, counts);
    state = GeneratorJump(std::uint64_t{reads} * (rule.TwoValues ? 2u : 1u)).Apply(state);
}

// The chances trial from the counts of its first window of `draws` reads,
// `state` at the window's end: the draws the window's rejections left are
// read after it, a window at a time, until all are made.
TTrialTally FinishChanceTrial(std::uint32_t state, std::uint32_t draws, const TDrawRule& rule,
                              lanes::TWindowCounts counts, lanes::TChanceLaneKernel laneKernel) {
    while (counts.Accepted < draws) {
        CountWindowWith(laneKernel, state, draws - counts.Accepted, rule, counts);
    }
    return lanes::TallyFromBelow(counts);
}

TTrialTally ChanceTrialFast(std::uint32_t state, std::uint32_t draws, const TDrawRule& rule,
                            lanes::TChanceLaneKernel laneKernel) {
    lanes::TWindowCounts counts;
    CountWindowWith(laneKernel, state, draws, rule, counts);
    return FinishChanceTrial(state, draws, rule, counts, laneKernel);
}

// A group of trials side by side is 64 with AVX-512; fewer than a quarter of
// that leave the lanes mostly idle.
constexpr std::size_t MinSideBySideTrials = 16;

// The window kernel of a path for `trials` chances trials of `draws` draws;
// null where side by side does not pay: long trials (and their blocks are
// short) take lanes of their own instead.
lanes::TChanceWindowKernel SideBySideKernel(const TEnginePathRow& row, std::uint32_t draws, std::uint64_t trials) {
    return draws <= static_cast<std::uint32_t>(MaxSideBySideDraws) && trials >= MinSideBySideTrials ? row.ChanceWindows
                                                                                                    : nullptr;
}

// The hit test of IsModelHit for the lanes (lanes::THitRule). A count is at
// most the draws, so a need past the draws and the exchanges is as unmet at
// that bound as above it.
lanes::THitRule LaneHitRule(const TTrialSettings& settings, const TDrawModel& model) {
    const std::int64_t exchanges = ExchangesAfter(model.Exchange, settings.DrawsPerTrial);
    const std::int64_t most = std::int64_t{std::max(settings.DrawsPerTrial, 0)} + exchanges + 1;
    lanes::THitRule rule;
    const std::int32_t needs[] = {settings.NeedA, settings.NeedB, settings.NeedC};
    for (std::size_t k = 0; k < 3; ++k) {
        rule.Needs[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(needs[k], 0, most));
    }
    rule.Exchanges = static_cast<std::int32_t>(exchanges);
    return rule;
}

// A trial the lanes leave short of its draws costs a jump to it and reads
// one at a time, some hundred times a read in the lanes: the lanes read on
// until about one trial in a thousand is left short.
constexpr double ShortTrialShare = 1e-3;
// Up to this many rejections expected a trial, their chances are summed.
constexpr double MostSummedRejections = 50;

// The reads the lanes make past a window of `draws` (at most `draws`): the
// fewest that a trial's rejections before its last draw, negative binomial,
// exceed with a chance of at most ShortTrialShare; past MostSummedRejections
// the rejections expected and four standard deviations more.
std::uint32_t ExtraReadsOf(std::uint32_t draws, const TDrawRule& rule) {
    const double accepted = rule.Accept / static_cast<double>(rule.TwoValues ? TwoValueRange : OneValueRange);
    const double rejected = 1.0 - accepted;
    if (rejected == 0) {
        return 0;
    }
    const double expected = draws * rejected / accepted;
    if (expected > MostSummedRejections) {
        return static_cast<std::uint32_t>(
            std::min<double>(draws, std::ceil(expected + 4.0 * std::sqrt(expected)) + 1.0));
    }
    // P(0 rejections) = accepted^draws, at least e^-expected; then
    // P(k + 1) = P(k) (draws + k) / (k + 1) rejected.
    double chance = std::pow(accepted, draws);
    double atMost = chance;
    std::uint32_t extra = 0;
    while (1.0 - atMost > ShortTrialShare && extra < draws) {
        chance *= (draws + extra) / (extra + 1.0) * rejected;
        atMost += chance;
        ++extra;
    }
    return extra;
}

// Trials side by side in vector lanes, a group at a time: the lanes count
// each trial's first window, the few it leaves short are read on one trial
// at a time. Each trial's tally goes to `tallies`; or, with a hit rule, the
// lanes test the trials and the hits are returned, `tallies` untouched.
std::int64_t ChanceTrialsSideBySide(const TEnginePathRow& row, lanes::TChanceWindowKernel kernel, std::uint32_t state,
                                    const TTrialSettings& settings, const TDrawModel& model, std::uint64_t trials,
                                    const lanes::THitRule* hitRule, std::span<TTrialTally> tallies) {
    const std::uint64_t strideSteps = TrialStride(settings, model);
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    const TDrawRule rule = ChanceRule(model);
    const lanes::TChanceLaneKernel laneKernel = row.ChanceReads;
    const std::uint32_t extraReads = ExtraReadsOf(draws, rule);
    const std::uint64_t windowSteps = (std::uint64_t{draws} + extraReads) * (rule.TwoValues ? 2u : 1u);
    constexpr std::size_t Group = lanes::MaxWindowTrials;
    const TGeneratorJump stride = GeneratorJump(strideSteps);
    const lanes::TTrialJumps jumps = lanes::TrialJumpsOf(stride);
    const TGeneratorJump groupJump = GeneratorJump(strideSteps * Group);
    lanes::TWindowTrials window;
    std::int64_t hits = 0;
    for (std::uint64_t first = 0; first < trials; first += Group) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(Group, trials - first));
        const bool unended = kernel(state, jumps, count, draws, extraReads, rule, hitRule, window);
        if (hitRule != nullptr) {
            hits += window.Hits;
        } else {
            std::copy_n(window.Tallies.begin(), count, tallies.begin() + static_cast<std::ptrdiff_t>(first));
        }
        for (std::size_t i = 0; unended && i < count; ++i) {
            if (window.Accepted[i] == draws) {
                continue;
            }
            lanes::TWindowCounts counts{{window.Below[0][i], window.Below[1][i], window.Below[2][i]},
                                        window.Accepted[i]};
            if (hitRule == nullptr) {
                const TTrialTally& tally = window.Tallies[i];
                const auto a = static_cast<std::uint32_t>(tally.A);
                const auto ab = a + static_cast<std::uint32_t>(tally.B);
                counts.Below = {a, ab, ab + static_cast<std::uint32_t>(tally.C)};
            }
            const TTrialTally tally = FinishChanceTrial(GeneratorJump(strideSteps * i + windowSteps).Apply(state),
                                                        draws, rule, counts, laneKernel);
            if (hitRule != nullptr) {
                hits += IsModelHit(settings, model, tally) ? 1 : 0;
            } else {
                tallies[first + i] = tally;
            }
        }
        state = groupJump.Apply(state);
    }
    return hits;
}

// Chances trials one after another, each reading its first window in lanes
// when it is long.
void ChanceTrialsOneByOne(const TEnginePathRow& row, std::uint32_t state, std::uint64_t strideSteps,
                          std::uint32_t draws, const TDrawRule& rule, std::span<TTrialTally> tallies) {
    const TGeneratorJump stride = GeneratorJump(strideSteps);
    for (TTrialTally& tally : tallies) {
        tally = ChanceTrialFast(state, draws, rule, row.ChanceReads);
        state = stride.Apply(state);
    }
}

void ChanceTrialsFast(const TEnginePathRow& row, std::uint32_t state, const TTrialSettings& settings,
                      const TDrawModel& model, std::span<TTrialTally> tallies) {
    const auto draws = static_cast<std::uint32_t>(settings.DrawsPerTrial);
    const lanes::TChanceWindowKernel kernel = SideBySideKernel(row, draws, tallies.size());
    if (kernel == nullptr) {
        ChanceTrialsOneByOne(row, state, TrialStride(settings, model), draws, ChanceRule(model), tallies);
        return;
    }
    ChanceTrialsSideBySide(row, kernel, state, settings, model, tallies.size(), nullptr, tallies);
}

// The path's row when it runs the model's trials fast on this CPU; null for
// the reference loop.
const TEnginePathRow* FastRowOf(TEnginePath path, const TTrialSettings& settings, const TDrawModel& model) {
    // A path this CPU lacks would fault on its first instruction; the
    // reference loop gives the same result.
    const TEnginePathRow* row = FindEnginePathRow(path);
    if (row == nullptr || !row->CpuHasIt() || settings.DrawsPerTrial <= 0) {
        return nullptr;
    }
    switch (model.Kind) {
    case TDrawModelKind::Chances: return row->ChanceReads != nullptr ? row : nullptr;
    case TDrawModelKind::Deck: return row->DeckTrials != nullptr ? row : nullptr;
    case TDrawModelKind::Pool: break;
    }
    return nullptr;
}

// Trials whose hits are tested one tally at a time go through a buffer of
// this many tallies.
constexpr std::size_t HitTallyChunk = 1024;

template <typename TRunTallies>
std::int64_t CountHitsOfTallies(const TTrialSettings& settings, const TDrawModel& model, std::int64_t trials,
                                TRunTallies runTallies) {
    std::array<TTrialTally, HitTallyChunk> buffer;
    std::int64_t hits = 0;
    for (std::int64_t first = 0; first < trials; first += static_cast<std::int64_t>(HitTallyChunk)) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(HitTallyChunk, trials - first));
        const std::span<TTrialTally> tallies(buffer.data(), count);
        runTallies(tallies);
        for (const TTrialTally& tally : tallies) {
            hits += IsModelHit(settings, model, tally) ? 1 : 0;
        }
    }
    return hits;
}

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
    TTrialTally tally;
    RunModelTrialsOn(TrialEnginePath(settings.DrawsPerTrial), generator, settings, model, {&tally, 1});
    return tally;
}

void RunModelTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                      const TDrawModel& model, std::span<TTrialTally> tallies) {
    if (model.Kind == TDrawModelKind::Pool) {
        RunTrialsOn(path, generator, settings, tallies);
        return;
    }
    const TEnginePathRow* row = FastRowOf(path, settings, model);
    if (row == nullptr) {
        for (TTrialTally& tally : tallies) {
            tally = RunModelTrialReference(generator, settings, model);
        }
        return;
    }
    const std::uint64_t stride = TrialStride(settings, model);
    if (model.Kind == TDrawModelKind::Chances) {
        ChanceTrialsFast(*row, generator.State(), settings, model, tallies);
    } else {
        row->DeckTrials(generator.State(), GeneratorJump(stride), settings, model, tallies);
    }
    generator.Advance(stride * tallies.size());
}

std::int64_t CountModelHitsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                              const TDrawModel& model, std::int64_t trials) {
    if (trials <= 0) {
        return 0;
    }
    const TEnginePathRow* row = model.Kind == TDrawModelKind::Chances ? FastRowOf(path, settings, model) : nullptr;
    const auto draws = static_cast<std::uint32_t>(std::max(settings.DrawsPerTrial, 0));
    const lanes::TChanceWindowKernel kernel =
        row != nullptr ? SideBySideKernel(*row, draws, static_cast<std::uint64_t>(trials)) : nullptr;
    if (kernel == nullptr) {
        return CountHitsOfTallies(settings, model, trials, [&](std::span<TTrialTally> tallies) {
            RunModelTrialsOn(path, generator, settings, model, tallies);
        });
    }
    const lanes::THitRule hitRule = LaneHitRule(settings, model);
    const std::int64_t hits = ChanceTrialsSideBySide(*row, kernel, generator.State(), settings, model,
                                                     static_cast<std::uint64_t>(trials), &hitRule, {});
    generator.Advance(TrialStride(settings, model) * static_cast<std::uint64_t>(trials));
    return hits;
}

std::int64_t CountModelHits(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model,
                            std::int64_t trials, const TCycleTable* table) {
    if (model.Kind == TDrawModelKind::Pool) {
        return CountHitsOfTallies(settings, model, trials, [&](std::span<TTrialTally> tallies) {
            RunTrials(generator, settings, tallies, table);
        });
    }
    return CountModelHitsOn(ChosenEnginePath(), generator, settings, model, trials);
}

void RunModelTrials(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model,
                    std::span<TTrialTally> tallies, const TCycleTable* table) {
    if (model.Kind == TDrawModelKind::Pool) {
        RunTrials(generator, settings, tallies, table);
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

std::optional<TCycleLimit> ModelCycleLimitForSeed(const TTrialSettings& settings, const TDrawModel& model,
                                                  std::uint32_t seed, std::stop_token stop) {
    if (!HasModelCycleLimit(model)) {
        return std::nullopt;
    }
    return CycleLimitForSeed(settings, seed, stop);
}

} // namespace corvanel
