// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "bench/reference_trials.h"

#include "core/model_trial.h"

namespace corvanel {

// Simulates trials draw by draw, tallies three cards in each and counts the trials that pass the
// hit test. The first function runs one unbroken generator stream through every trial, while the
// second starts each trial a fixed stride after the previous start. With no trials both return 0.
std::int64_t ReferenceHits(std::uint32_t seed, const TTrialSettings& settings, std::int64_t trials) {
    std::uint32_t state = TDrawGenerator::Step(seed);
    const auto pool = static_cast<std::uint32_t>(settings.PoolSize);
    std::int64_t hits = 0;
    for (std::int64_t trial = 0; trial < trials; ++trial) {
        TTrialTally tally;
        for (std::int32_t i = 0; settings.DrawsPerTrial > i; ++i) {
            state = TDrawGenerator::Step(state);
            const auto value = static_cast<std::uint32_t>(TDrawGenerator::Output(state));
            // DrawIndex, written out so that it inlines as in a plain program.
            switch (pool * value / 0x7FFFu) {
            // With a pool of 10, value 3276 gives 32760 / 32767 = 0 and counts for A, while 3277
            // gives 1 and counts for B.
            case 0: ++tally.A; break;
            case 1: ++tally.B; break;
            case 2: ++tally.C; break;
            default: break;
            }
        }
        hits += IsHit(settings, tally) ? 1 : 0;
    }
    return hits;
}

std::int64_t ReferenceModelHits(std::uint32_t seed, const TTrialSettings& settings, const TDrawModel& model,
                                std::int64_t trials) {
    const TGeneratorJump stride = GeneratorJump(TrialStride(settings, model));
    const TDrawRule chanceRule = ChanceRule(model);
    std::uint32_t start = TDrawGenerator::Step(seed);
    std::int64_t hits = 0;
    for (std::int64_t trial = 0; trial < trials; ++trial) {
        // A copy, so rejected values in this trial cannot move the start of the next.
        std::uint32_t state = start;
        std::array<std::int32_t, 3> copies = model.Copies;
        TTrialTally tally;
        for (std::int32_t i = 0; settings.DrawsPerTrial > i; ++i) {
            // A deck shrinks: the third draw from 60 cards (i = 2) uses 58 and the copies still
            // left.
            const TDrawRule rule =
                model.Kind == TDrawModelKind::Deck ? DeckRule(settings.PoolSize - i, copies) : chanceRule;
            std::uint32_t x = 0;
            do {
                state = TDrawGenerator::Step(state);
                x = static_cast<std::uint32_t>(TDrawGenerator::Output(state));
                if (rule.TwoValues) {
                    state = TDrawGenerator::Step(state);
                    // The first output is the high digit, so swapping the two steps would change
                    // the results.
                    x = x * GeneratorValueCount + static_cast<std::uint32_t>(TDrawGenerator::Output(state));
                }
            } while (x >= rule.Accept);
            // The bounds are cumulative, so the order of these tests matters.
            if (x < rule.Below[0]) {
                ++tally.A;
                --copies[0];
            } else if (x < rule.Below[1]) {
                ++tally.B;
                --copies[1];
            } else if (x < rule.Below[2]) {
                ++tally.C;
                --copies[2];
            }
        }
        hits += IsHitWithExchange(settings, tally, model.Exchange) ? 1 : 0;
        // Advances from the trial's start, not from where its draws ended.
        start = stride.Apply(start);
    }
    return hits;
}

} // namespace corvanel
