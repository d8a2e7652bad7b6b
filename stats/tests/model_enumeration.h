// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The draw models' answers by brute force: every outcome (the exact counts
// of A, B and C) weighed by its multinomial or hypergeometric probability in
// long double, and judged by IsHitWithExchange. Small draw counts only.

#include "core/draw_generator.h"
#include "core/draw_model.h"
#include "core/trial_engine.h"

#include <cmath>
#include <cstdint>

namespace corvanel {

// Weighs each way a trial can turn out and adds it to the hit or the miss side, as a slow
// reference for the tests. The model is first reduced either to chances per draw, for draws with
// replacement, or to copies in a deck, for draws without; one triple loop over the counts then
// serves both. Hit and Miss are separate sums, not one taken from 1, so a tiny miss keeps its own
// digits and a miss that cannot happen stays exactly 0, which callers compare against.
struct TEnumeratedOdds {
    long double Hit = 0, Miss = 0;
};

// Multiplies before dividing, so after step i the value is the whole number C(n - k + i, i): for
// Choose(5, 2) it goes 4 / 1 = 4, then 4 * 5 / 2 = 10. The 0 for k outside 0..n is what drops
// impossible hands from the deck's sums.
inline long double Choose(std::int64_t n, std::int64_t k) {
    if (k < 0 || k > n) {
        return 0;
    }
    long double value = 1;
    for (std::int64_t i = 1; i <= k; ++i) {
        value = value * static_cast<long double>(n - k + i) / static_cast<long double>(i);
    }
    return value;
}

// `ideal`: the pool with every card equally likely.
inline TEnumeratedOdds EnumerateOutcomes(const TTrialSettings& settings, const TDrawModel& model, bool ideal = false) {
    const std::int64_t n = settings.DrawsPerTrial;
    long double p[3] = {0, 0, 0};
    long double other = 0;
    std::int64_t copies[3] = {0, 0, 0};
    const bool deck = model.Kind == TDrawModelKind::Deck;
    if (model.Kind == TDrawModelKind::Chances) {
        // The remainder is taken in whole billionths, so chances that sum to the denominator leave
        // exactly 0 and not a rounding residue that would turn up as a false miss.
        std::int64_t rest = ChanceDenominator;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t billionths = model.Chances[static_cast<std::size_t>(i)].Billionths;
            p[i] = static_cast<long double>(billionths) / 1e9L;
            rest -= billionths;
        }
        other = static_cast<long double>(rest) / 1e9L;
    } else if (model.Kind == TDrawModelKind::Pool && ideal) {
        for (int i = 0; i < 3; ++i) {
            // A pool of two has no third card: the chances are 1/2, 1/2 and 0, and nothing is left
            // for other cards.
            p[i] = settings.PoolSize > i ? 1.0L / settings.PoolSize : 0;
        }
        other = settings.PoolSize > 3 ? (settings.PoolSize - 3.0L) / settings.PoolSize : 0;
    } else if (model.Kind == TDrawModelKind::Pool) {
        const TCardValueCounts counts = CardValueCounts(settings.PoolSize);
        p[0] = counts.A / static_cast<long double>(GeneratorValueCount);
        p[1] = counts.B / static_cast<long double>(GeneratorValueCount);
        p[2] = counts.C / static_cast<long double>(GeneratorValueCount);
        other = (GeneratorValueCount - CardValueTotal(counts)) / static_cast<long double>(GeneratorValueCount);
    } else {
        for (int i = 0; i < 3; ++i) {
            copies[i] = model.Copies[static_cast<std::size_t>(i)];
        }
    }
    const std::int64_t others = settings.PoolSize - copies[0] - copies[1] - copies[2];
    // A card that never comes up keeps a count of 0.
    const auto most = [&](int i) { return p[i] == 0 && copies[i] == 0 ? 0 : n; };
    TEnumeratedOdds odds;
    for (std::int64_t a = 0; a <= most(0); ++a) {
        for (std::int64_t b = 0; b <= most(1) && a + b <= n; ++b) {
            for (std::int64_t c = 0; c <= most(2) && a + b + c <= n; ++c) {
                const std::int64_t rest = n - a - b - c;
                long double weight = 0;
                if (deck) {
                    // Asking for more copies than the deck holds makes one factor 0. The draws
                    // must not exceed PoolSize, or the divisor is 0 too.
                    weight = Choose(copies[0], a) * Choose(copies[1], b) * Choose(copies[2], c) * Choose(others, rest) /
                        Choose(settings.PoolSize, n);
                } else {
                    // The three binomials count the orders the cards can come in: two draws with
                    // one A and one B give 2 * 1 * 1 = 2. pow(0, 0) is 1, so a card with no chance
                    // does not wipe out the outcomes where its count is 0.
                    weight = Choose(n, a) * Choose(n - a, b) * Choose(n - a - b, c) * std::pow(p[0], a) *
                        std::pow(p[1], b) * std::pow(p[2], c) * std::pow(other, rest);
                }
                const TTrialTally tally{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                                        static_cast<std::int32_t>(c)};
                (IsHitWithExchange(settings, tally, model.Exchange) ? odds.Hit : odds.Miss) += weight;
            }
        }
    }
    return odds;
}

} // namespace corvanel
