// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// How one draw is made. The pool (N cards through DrawIndex) is the window's
// question; published chances and a deck drawn without replacement are the
// two others. The exact answers (stats/), the simulated runs (run/) and both
// front ends take the same TDrawModel beside a TTrialSettings, whose
// PoolSize is the deck's size for a deck and unused for chances.

#include "core/trial_engine.h"

#include <array>
#include <cstdint>

namespace corvanel {

enum class TDrawModelKind { Pool, Chances, Deck };

// A chance held exactly: a decimal of at most 9 places of a fraction is a
// whole number of billionths, so 0.75 % is 7500000 / 10^9 and the
// simulation can realise it exactly instead of rounding it to 1/32768ths.
inline constexpr std::uint32_t ChanceDenominator = 1'000'000'000;
struct TChance {
    std::uint32_t Billionths = 0; // 0 to ChanceDenominator
    double Value() const { return static_cast<double>(Billionths) / ChanceDenominator; }
    bool operator==(const TChance&) const = default;
};

// One card of the player's choice after every Every draws, with Progress
// draws already counted toward the next one. Every 0: no exchange.
struct TExchange {
    std::int32_t Every = 0;    // 0, or at least 1
    std::int32_t Progress = 0; // 0 to Every - 1
    bool operator==(const TExchange&) const = default;
};

// Decks up to 2^30 cards: two generator values give 30 bits, enough for a
// uniform card of any deck up to that size by rejection.
inline constexpr std::int32_t MaxDeckSize = std::int32_t{1} << 30;

struct TDrawModel {
    TDrawModelKind Kind = TDrawModelKind::Pool;
    std::array<TChance, 3> Chances{};            // Chances: A, B, C; their sum at most 1
    std::array<std::int32_t, 3> Copies{1, 1, 1}; // Deck: copies of A, B, C in the deck
    TExchange Exchange;                          // Pool and Chances only
    bool operator==(const TDrawModel&) const = default;
};

// The chances model with A, B and C at these billionths, and an exchange.
inline TDrawModel ChancesModel(std::uint32_t a, std::uint32_t b, std::uint32_t c, TExchange exchange = {}) {
    TDrawModel model;
    model.Kind = TDrawModelKind::Chances;
    model.Chances = {TChance{a}, TChance{b}, TChance{c}};
    model.Exchange = exchange;
    return model;
}

// The deck model with these copies of A, B and C.
inline TDrawModel DeckModel(std::int32_t a, std::int32_t b, std::int32_t c) {
    TDrawModel model;
    model.Kind = TDrawModelKind::Deck;
    model.Copies = {a, b, c};
    return model;
}

// The window's model: the pool, no exchange. Its figures, lines and bytes
// are the program's original ones.
inline bool IsPlainPool(const TDrawModel& model) {
    return model.Kind == TDrawModelKind::Pool && model.Exchange.Every == 0;
}

// The exchanges that `draws` draws bring: floor((draws + Progress) / Every),
// none without an exchange or for draws <= 0.
std::int64_t ExchangesAfter(const TExchange& exchange, std::int32_t draws);

// The needs still unmet after a trial, sum of max(0, need - count).
std::int64_t UnmetNeeds(const TTrialSettings& settings, const TTrialTally& tally);

// A hit once the exchanges cover every need the draws left unmet; with no
// exchange this is IsHit.
bool IsHitWithExchange(const TTrialSettings& settings, const TTrialTally& tally, const TExchange& exchange);

// Why a model cannot be used with these settings; None when it can.
enum class TModelProblem {
    None,
    ChanceOutOfRange,   // a chance over 1
    ChanceSumOverOne,   // the three chances add up to more than 1
    ExchangeWithDeck,   // a deck has no exchange
    ExchangeOutOfRange, // Every < 0
    ProgressOutOfRange, // Progress outside 0 .. Every - 1 (or not 0 without an exchange)
    DeckSizeOutOfRange, // a deck of fewer than 1 or more than MaxDeckSize cards
    CopiesOutOfRange,   // negative copies
    CopiesOverDeck,     // the three cards' copies together more than the deck
    DrawsOverDeck,      // more draws than the deck holds
};
TModelProblem CheckModel(const TDrawModel& model, const TTrialSettings& settings);

} // namespace corvanel
