// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "core/draw_model.h"

#include <algorithm>

namespace corvanel {

// Decides whether a trial is a hit once card exchanges are counted in, and checks that a draw
// model and its settings fit together. The hit test compares the summed shortfall of A, B and C
// with the exchanges that the trial's draws earn, each worth one card of any choice. The model
// check reports the first problem it meets: the exchange fields come first, then the rules of the
// model's kind.
std::int64_t ExchangesAfter(const TExchange& exchange, std::int32_t draws) {
    if (exchange.Every <= 0 || draws <= 0) {
        return 0;
    }
    // Widening first keeps the sum from overflowing 32 bits. With Every 10, Progress 7 and 25
    // draws, 32 / 10 gives 3 exchanges.
    return (std::int64_t{draws} + exchange.Progress) / exchange.Every;
}

std::int64_t UnmetNeeds(const TTrialSettings& settings, const TTrialTally& tally) {
    const auto unmet = [](std::int32_t need, std::int32_t count) {
        // Clamping each card at 0 stops a surplus from hiding another card's lack: needs 2, 1, 1
        // against counts 5, 0, 1 leave 1 unmet.
        return std::max<std::int64_t>(0, std::int64_t{need} - count);
    };
    return unmet(settings.NeedA, tally.A) + unmet(settings.NeedB, tally.B) + unmet(settings.NeedC, tally.C);
}

bool IsHitWithExchange(const TTrialSettings& settings, const TTrialTally& tally, const TExchange& exchange) {
    if (exchange.Every <= 0) {
        return IsHit(settings, tally);
    }
    return UnmetNeeds(settings, tally) <= ExchangesAfter(exchange, settings.DrawsPerTrial);
}

TModelProblem CheckModel(const TDrawModel& model, const TTrialSettings& settings) {
    const TExchange& exchange = model.Exchange;
    if (exchange.Every < 0) {
        return TModelProblem::ExchangeOutOfRange;
    }
    // A Progress equal to Every would already be a finished exchange: with Every 10, 9 passes and
    // 10 does not.
    if (exchange.Progress < 0 || (exchange.Every == 0 ? exchange.Progress != 0 : exchange.Progress >= exchange.Every)) {
        return TModelProblem::ProgressOutOfRange;
    }
    switch (model.Kind) {
    case TDrawModelKind::Pool: return TModelProblem::None;
    case TDrawModelKind::Chances: {
        std::uint64_t sum = 0;
        for (const TChance& chance : model.Chances) {
            if (chance.Billionths > ChanceDenominator) {
                return TModelProblem::ChanceOutOfRange;
            }
            sum += chance.Billionths;
        }
        return sum > ChanceDenominator ? TModelProblem::ChanceSumOverOne : TModelProblem::None;
    }
    case TDrawModelKind::Deck: {
        if (exchange.Every != 0) {
            return TModelProblem::ExchangeWithDeck;
        }
        if (settings.PoolSize < 1 || settings.PoolSize > MaxDeckSize) {
            return TModelProblem::DeckSizeOutOfRange;
        }
        std::int64_t copies = 0;
        for (const std::int32_t count : model.Copies) {
            if (count < 0) {
                // Refused before adding, since a negative count could offset too many copies of
                // another card.
                return TModelProblem::CopiesOutOfRange;
            }
            copies += count;
        }
        if (copies > settings.PoolSize) {
            return TModelProblem::CopiesOverDeck;
        }
        return settings.DrawsPerTrial > settings.PoolSize ? TModelProblem::DrawsOverDeck : TModelProblem::None;
    }
    }
    return TModelProblem::None;
}

} // namespace corvanel
