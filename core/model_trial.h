// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Trials of every draw model (core/draw_model.h) from the program's one
// generator. The pool draws one value a draw, as RunTrial always has. The
// chances and the deck realise their shares exactly by rejection, so a trial
// may read more values than it makes draws; yet every trial still starts at a
// fixed place in the stream:
//
//   trial t of a run starts TrialStride * t generator steps after the run's
//   first state, whatever the trials before it read.
//
// TrialStride is the values a trial reads when nothing is rejected. A trial
// that rejects some reads on into the next trial's first values; each trial
// alone is drawn exactly, neighbours share those few values. So a trial is a
// function of its starting state alone, any trial can be run from the jump to
// it, and a batch on any number of threads, on any engine path, gives the
// tallies of one trial after another. For the pool the stride is the draw
// count, today's stream unchanged.
//
// Chances, one draw. The three billionths a, b, c over 10^9 are brought to
// their least common denominator L = 10^9 / gcd(10^9, a, b, c) (so L divides
// 10^9), with the cumulative thresholds tA = a/g, tB = (a+b)/g, tC = (a+b+c)/g.
// A value x uniform in [0, R) is read:
//   L <= 32768: R = 2^15, x = the next generator value;
//   otherwise:  R = 2^30, x = first * 32768 + second of the next two values.
// With q = floor(R / L), x >= q * L is rejected and read again; otherwise the
// draw is A when x < tA * q, else B when x < tB * q, else C when x < tC * q,
// else another card. (That is u = floor(x / q), uniform in [0, L), against
// tA, tB, tC: each card's chance exactly as typed.)
//
// Deck, draw i (from 0) of a deck of N cards: r = N - i cards remain, of them
// a, b, c copies of A, B, C. x is read as above with L = r (one value while
// r <= 32768, two values beyond), q = floor(R / r), x >= q * r rejected and
// read again; then A when x < a * q, else B when x < (a + b) * q, else C when
// x < (a + b + c) * q, else another card, and the card drawn leaves the deck.

#include "core/cycle_limit.h"
#include "core/cycle_table.h"
#include "core/draw_model.h"
#include "core/engine_paths.h"
#include "core/trial_engine.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>

namespace corvanel {

// One uniform read: x in [0, Range) from one value (Range 2^15) or two
// values (Range 2^30), kept when below Accept; the limits of a draw's cards
// in x, cumulative: A below Below[0], B below Below[1], C below Below[2].
struct TDrawRule {
    bool TwoValues = false;
    std::uint32_t Accept = 0;
    std::array<std::uint32_t, 3> Below{};
    bool operator==(const TDrawRule&) const = default;
};

// The chances model's one rule, the same for every draw.
TDrawRule ChanceRule(const TDrawModel& model);

// The chances' common denominator L (1 when all three chances are 0).
std::uint32_t ChanceDenominatorOf(const TDrawModel& model);

// The rule of a deck's draw with `remaining` cards (1 .. MaxDeckSize) left,
// of which `copies` are A, B, C.
TDrawRule DeckRule(std::int32_t remaining, const std::array<std::int32_t, 3>& copies);

// Generator values between the starts of two trials: the values a trial
// reads when none is rejected. 0 for a draw count of 0 or less.
std::uint64_t TrialStride(const TTrialSettings& settings, const TDrawModel& model);

// A hit: IsHit, or with an exchange IsHitWithExchange. Inline: a batch tests
// millions of trials, most without an exchange.
inline bool IsModelHit(const TTrialSettings& settings, const TDrawModel& model, const TTrialTally& tally) {
    return model.Exchange.Every <= 0 ? IsHit(settings, tally) : IsHitWithExchange(settings, tally, model.Exchange);
}

// The one-draw-at-a-time definition of a trial of any model: each draw
// reads its values through TDrawGenerator::Next. The generator is then left
// TrialStride steps after where the trial started, at the next trial's start.
// Requires CheckModel(model, settings) == None.
TTrialTally RunModelTrialReference(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model);

// The same, fast, on the path RunTrial takes for as many draws; the pool
// goes through RunTrial.
TTrialTally RunModelTrial(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model);

// The next tallies.size() trials, the generator left where as many
// RunModelTrial calls would leave it. The pool goes through RunTrials, with
// `table` for its long trials when the caller has the pool's.
void RunModelTrials(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model,
                    std::span<TTrialTally> tallies, const TCycleTable* table = nullptr);

// The same on a given engine path; Reference, or a path this CPU lacks,
// runs RunModelTrialReference.
void RunModelTrialsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                      const TDrawModel& model, std::span<TTrialTally> tallies);

// Hits (IsModelHit) among the next `trials` trials, the generator left where
// as many RunModelTrial calls would leave it. Chances trials side by side are
// tested in their lanes, so their tallies never leave them; other trials
// pass through a small buffer of tallies. `table` as for RunModelTrials.
std::int64_t CountModelHits(TDrawGenerator& generator, const TTrialSettings& settings, const TDrawModel& model,
                            std::int64_t trials, const TCycleTable* table = nullptr);

// The same on a given engine path, as RunModelTrialsOn.
std::int64_t CountModelHitsOn(TEnginePath path, TDrawGenerator& generator, const TTrialSettings& settings,
                              const TDrawModel& model, std::int64_t trials);

// Distinct trials of a run: the trials start TrialStride apart on the
// generator's cycle of 2^31 states (core/cycle_limit.h), so there are
// 2^31 / 2^v of them, 2^v the largest power of two dividing the stride (one
// when the stride is 0). For the pool this is DistinctTrials.
std::int64_t DistinctModelTrials(const TTrialSettings& settings, const TDrawModel& model);

// Distinct trials among the first `trials`: min(trials, DistinctModelTrials),
// none for a count of 0 or less.
std::int64_t DistinctModelTrialsAmong(const TTrialSettings& settings, const TDrawModel& model, std::int64_t trials);

// The ratio a run converges to on the generator's cycle, for the models it
// is computed for: the plain pool (CycleLimit). Nothing for every other model
// (not computed), or when `stop` is requested first.
std::optional<TCycleLimit> ModelCycleLimit(const TTrialSettings& settings, const TDrawModel& model,
                                           std::uint32_t firstState, std::stop_token stop = {});

// The same for a run that StartRun seeded with `seed` (CycleLimitForSeed).
std::optional<TCycleLimit> ModelCycleLimitForSeed(const TTrialSettings& settings, const TDrawModel& model,
                                                  std::uint32_t seed, std::stop_token stop = {});

// Whether ModelCycleLimit computes the limit for this model.
bool HasModelCycleLimit(const TDrawModel& model);

} // namespace corvanel
