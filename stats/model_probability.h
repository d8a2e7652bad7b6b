// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The exact answer for every draw model (core/draw_model.h). The plain pool
// gives exactly stats/exact_probability.h's figures; the chances and the deck
// have one exact value, so their ideal figure is that value again.
//
// Every function here throws std::invalid_argument when CheckModel finds a
// problem with the model and the settings.

#include "core/draw_model.h"
#include "core/trial_engine.h"

#include <optional>

namespace corvanel {

// The probability that one trial of settings.DrawsPerTrial draws is a hit:
// every need met, or, with an exchange, the needs left unmet at most
// ExchangesAfter(exchange, draws). Pool: the program's own draw mapping
// (CardValueCounts over GeneratorValueCount); chances: the chances as typed;
// deck: drawn without replacement from settings.PoolSize cards.
double HitProbability(const TTrialSettings& settings, const TDrawModel& model);

// Pool: the same question with every card of the pool equally likely
// (none for PoolSize <= 0); chances and deck: HitProbability.
std::optional<double> IdealHitProbability(const TTrialSettings& settings, const TDrawModel& model);

// 1 - IdealHitProbability, with its own relative accuracy as MissProbability.
std::optional<double> IdealMissProbability(const TTrialSettings& settings, const TDrawModel& model);

// 1 - HitProbability, summed from the miss's own outcomes, so a miss far
// below 1 keeps its digits where 1 - HitProbability would not.
double MissProbability(const TTrialSettings& settings, const TDrawModel& model);

// True when no outcome of settings.DrawsPerTrial draws is a miss: the hit
// is certain, not merely rounded to 1.
bool MissImpossible(const TTrialSettings& settings, const TDrawModel& model);

} // namespace corvanel
