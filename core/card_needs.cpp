// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/card_needs.h"

#include <algorithm>

namespace corvanel {

TCardQuestion CardQuestion(const TTrialSettings& settings) {
    const TCardValueCounts counts = CardValueCounts(settings.PoolSize);
    return {{settings.NeedA, settings.NeedB, settings.NeedC}, {counts.A, counts.B, counts.C}, GeneratorValueCount};
}

std::array<bool, 3> NeverDrawnCards(const TCardQuestion& question) {
    std::array<bool, 3> never{};
    for (std::size_t card = 0; card < never.size(); ++card) {
        never[card] = question.Needs[card] > 0 && question.Weights[card] == 0;
    }
    return never;
}

TSureness HitSureness(std::int64_t draws, const TCardQuestion& question) {
    draws = std::max<std::int64_t>(draws, 0);
    // Sure when every card is met by its fewest possible count: 0, or every
    // draw for a card that takes every outcome. Possible when the needs fit
    // into the draws and no needed card is never drawn; any draws left over
    // go to a card that does come up.
    bool sure = true;
    std::int64_t needed = 0;
    for (std::size_t card = 0; card < 3; ++card) {
        const std::int64_t need = std::max<std::int64_t>(question.Needs[card], 0);
        const bool everyOutcome = question.TotalWeight > 0 && question.Weights[card] >= question.TotalWeight;
        sure = sure && need <= (everyOutcome ? draws : 0);
        needed += need;
    }
    if (sure) {
        return TSureness::Sure;
    }
    const std::array<bool, 3> never = NeverDrawnCards(question);
    const bool anyNever = std::find(never.begin(), never.end(), true) != never.end();
    return !anyNever && needed <= draws ? TSureness::Neither : TSureness::Impossible;
}

TSureness HitSureness(const TTrialSettings& settings, const std::array<std::uint64_t, 3>& weights,
                      std::uint64_t totalWeight) {
    return HitSureness(settings.DrawsPerTrial,
                       {{settings.NeedA, settings.NeedB, settings.NeedC}, weights, totalWeight});
}

std::optional<std::int64_t> SureFromDraws(const TCardQuestion& question) {
    std::optional<std::int64_t> from = 0;
    for (std::size_t card = 0; card < 3; ++card) {
        if (question.Needs[card] <= 0) {
            continue;
        }
        // A second needed card, or one some outcome misses, can always miss.
        const bool everyOutcome = question.TotalWeight > 0 && question.Weights[card] >= question.TotalWeight;
        if (!everyOutcome || *from > 0) {
            return std::nullopt;
        }
        from = question.Needs[card];
    }
    return from;
}

} // namespace corvanel
