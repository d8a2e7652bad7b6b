// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// A draw model reduced to what the exact answers use: the needed cards with
// their weights, out of a total. With replacement (pool, chances) a card
// comes up with Weight / Total on every draw; without (deck) Weight is its
// copies and Total the deck's size.

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "stats/planner.h"

#include <cstdint>
#include <vector>

namespace corvanel {

struct TModelCard {
    TCard Name = TCard::A;
    std::int64_t Need = 0;    // at least 1
    std::uint64_t Weight = 0; // weight, or copies in the deck
};

struct TModelCards {
    bool WithoutReplacement = false;
    std::uint64_t Total = 0;
    std::vector<TModelCard> Needed; // the cards with a need, in A, B, C order
    TExchange Exchange;             // Every 0 for none

    std::int64_t NeedSum() const;
    // Weight left to the outcomes that meet no need: the other cards.
    std::uint64_t FreeWeight() const;
};

// Throws std::invalid_argument when CheckModel finds a problem (the draws
// are not checked: a plan asks about other counts). `ideal`: the pool with
// every card equally likely.
TModelCards ModelCards(const TTrialSettings& settings, const TDrawModel& model, bool ideal = false);

// The draw count past which a plan does not look: the deck's size, else
// 2147483647.
std::int32_t DrawLimit(const TTrialSettings& settings, const TDrawModel& model);

} // namespace corvanel
