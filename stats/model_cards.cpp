// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/model_cards.h"

#include <array>
#include <limits>
#include <stdexcept>

namespace corvanel {

// Summed in 64 bits, as three needs near the 32-bit limit would overflow a 32-bit total. With no
// needed cards the sum is 0.
std::int64_t TModelCards::NeedSum() const {
    std::int64_t sum = 0;
    for (const TModelCard& card : Needed) {
        sum += card.Need;
    }
    return sum;
}

// A card without a need is absent from Needed, so its weight counts as free: a deck of 60 with 4
// needed A and 3 unneeded B leaves 56. The subtraction is unsigned and relies on the needed
// weights not exceeding Total.
std::uint64_t TModelCards::FreeWeight() const {
    std::uint64_t used = 0;
    for (const TModelCard& card : Needed) {
        used += card.Weight;
    }
    return Total - used;
}

TModelCards ModelCards(const TTrialSettings& settings, const TDrawModel& model, bool ideal) {
    TTrialSettings unchecked = settings;
    unchecked.DrawsPerTrial = 0;
    if (CheckModel(model, unchecked) != TModelProblem::None) {
        throw std::invalid_argument("the draw model does not fit these settings");
    }
    TModelCards cards;
    cards.Exchange = model.Exchange;
    std::array<std::uint64_t, 3> weights{};
    switch (model.Kind) {
    case TDrawModelKind::Pool:
        if (ideal) {
            const std::int32_t pool = settings.PoolSize;
            // A pool of 0 or less gives total 0 and three zero weights instead of a wrapped cast,
            // so code dividing by Total must allow for that.
            cards.Total = pool > 0 ? static_cast<std::uint64_t>(pool) : 0;
            weights = {pool >= 1 ? 1u : 0u, pool >= 2 ? 1u : 0u, pool >= 3 ? 1u : 0u};
        } else {
            const TCardValueCounts counts = CardValueCounts(settings.PoolSize);
            cards.Total = GeneratorValueCount;
            weights = {counts.A, counts.B, counts.C};
        }
        break;
    case TDrawModelKind::Chances:
        cards.Total = ChanceDenominator;
        for (std::size_t i = 0; i < 3; ++i) {
            weights[i] = model.Chances[i].Billionths;
        }
        break;
    case TDrawModelKind::Deck:
        // `ideal` plays no part here or for chances; it only changes the pool's weights.
        cards.WithoutReplacement = true;
        cards.Total = static_cast<std::uint64_t>(settings.PoolSize);
        for (std::size_t i = 0; i < 3; ++i) {
            weights[i] = static_cast<std::uint64_t>(model.Copies[i]);
        }
        break;
    }
    const std::array<std::int32_t, 3> needs{settings.NeedA, settings.NeedB, settings.NeedC};
    const std::array<TCard, 3> names{TCard::A, TCard::B, TCard::C};
    for (std::size_t i = 0; i < 3; ++i) {
        // Dropping cards without a need keeps every Need at 1 or more: needs 2, 0, 1 leave A and
        // C. A needed card of weight 0 stays in the list.
        if (needs[i] > 0) {
            cards.Needed.push_back({names[i], needs[i], weights[i]});
        }
    }
    return cards;
}

// A deck runs out after PoolSize draws, while draws with replacement have no natural end, so the
// return type's maximum stands in.
std::int32_t DrawLimit(const TTrialSettings& settings, const TDrawModel& model) {
    return model.Kind == TDrawModelKind::Deck ? settings.PoolSize : std::numeric_limits<std::int32_t>::max();
}

} // namespace corvanel
