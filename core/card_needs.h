// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What the needs ask of the cards' shares of the draws, whatever chance
// decides: which needed cards never come up, and whether a hit is sure or
// impossible. Every part of the program asks these questions here.

#include "core/trial_engine.h"

#include <array>
#include <cstdint>
#include <optional>

namespace corvanel {

// Cards A, B and C as a question sees them: each need (0 or less asks for
// nothing) and how many of totalWeight equally likely outcomes give the card;
// every other outcome gives none of them.
struct TCardQuestion {
    std::array<std::int64_t, 3> Needs{};
    std::array<std::uint64_t, 3> Weights{};
    std::uint64_t TotalWeight = GeneratorValueCount;
};

// The settings' needs under the program's own draw mapping (CardValueCounts).
TCardQuestion CardQuestion(const TTrialSettings& settings);

// The needed cards that no outcome gives: with any of them, no number of
// draws meets the needs.
std::array<bool, 3> NeverDrawnCards(const TCardQuestion& question);

// Whether a hit is sure or impossible in `draws` draws from the question
// alone: a computed probability of 1 (or 0) may stand for 1 - 10^-9000000.
enum class TSureness { Neither, Sure, Impossible };

TSureness HitSureness(std::int64_t draws, const TCardQuestion& question);

// The same for settings.DrawsPerTrial and cards drawn with weights A, B, C
// out of totalWeight.
TSureness HitSureness(const TTrialSettings& settings, const std::array<std::uint64_t, 3>& weights,
                      std::uint64_t totalWeight);

// The fewest draws from which a hit is sure: 0 when nothing is needed, the
// need of a lone needed card that every outcome gives; none otherwise, as
// some sequence of draws always misses.
std::optional<std::int64_t> SureFromDraws(const TCardQuestion& question);

} // namespace corvanel
