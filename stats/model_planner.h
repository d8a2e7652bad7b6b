// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// stats/planner.h's questions for every draw model. For the plain pool each
// function is stats/planner.h's own, figure for figure. Every probability is
// stats/model_probability.h's HitProbability at that draw count (a curve of
// the chances, of a pool with an exchange or of a deck comes from one table
// of the capped counts instead, within about 2n ulp of it), and every
// function throws std::invalid_argument when CheckModel finds a problem with
// the model and the settings (settings.DrawsPerTrial is ignored).
//
// The draw limit is 2147483647 for the pool and the chances, the deck's size
// for a deck.

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "stats/planner.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace corvanel {

// The fewest draws n with HitProbability(n) >= target > HitProbability(n - 1).
// A target of 1 is met only where a miss is impossible (MissImpossible). None
// when the draw limit does not reach it. A target outside (0, 1] throws
// std::invalid_argument.
std::optional<std::int32_t> FewestDrawsFor(const TTrialSettings& settings, const TDrawModel& model, double target);

// The expected number of draws until the trial is a hit. With an exchange the
// wait is bounded (at most Every * (sum of needs) - Progress draws); a deck is
// drawn until it runs out. None when a hit may never come (a needed card with
// no chance, or a need above the deck's copies), and none too when the sum
// would pass its work budget (see docs/design.md); 0 when nothing is needed.
std::optional<double> ExpectedDraws(const TTrialSettings& settings, const TDrawModel& model);

// The exact curve from 0 to FewestDrawsFor(0.999) (the draw limit when
// none), both ends included, at most maxPoints distinct counts. With an
// exchange each count where an exchange falls and the one before it are
// among the counts while they fit, so the steps show. Chances and deck
// points carry HitProbability as their Ideal too. maxPoints under 2 throws
// std::invalid_argument.
std::vector<THitCurvePoint> HitCurve(const TTrialSettings& settings, const TDrawModel& model,
                                     std::size_t maxPoints = 1001, TCurveSpacing spacing = TCurveSpacing::Linear);

// stats/planner.h's plan for any model. NeverDrawn lists the needed cards
// that can never come in the needed number: no generator value (pool), no
// chance, or a need above the card's copies in the deck.
TDrawPlan ComputeDrawPlan(const TTrialSettings& settings, const TDrawModel& model, std::size_t curvePoints = 1001);

// What a budget buys, for a draw costing Cost and Budget at hand.
struct TBudgetPlan {
    // floor(Budget / Cost), at most 2147483647 and, for a deck, at most its
    // size; a free draw (Cost 0) buys the draw limit.
    std::int32_t BudgetDraws = 0;
    double ProbabilityInBudget = 0;     // HitProbability at BudgetDraws
    std::optional<double> TargetCost;   // FewestDrawsFor(target) * Cost; none when never
    std::optional<double> ExpectedCost; // ExpectedDraws * Cost; none when none
};

// Cost and budget must be finite and at least 0, the target in (0, 1]; else
// std::invalid_argument.
TBudgetPlan ComputeBudgetPlan(const TTrialSettings& settings, const TDrawModel& model, double cost, double budget,
                              double target);

// A target's figures, each the same as its own function's, worked out in
// one search that shares its tables: the fewest draws, the probability there
// and one draw before, the expected draws and, with a cost and a budget, the
// budget's plan.
struct TTargetPlan {
    std::optional<std::int32_t> Draws;       // FewestDrawsFor
    std::optional<double> Probability;       // HitProbability at Draws
    std::optional<double> ProbabilityBefore; // at Draws - 1, when Draws > 0
    std::optional<double> Expected;          // ExpectedDraws
    std::optional<TBudgetPlan> Budget;       // ComputeBudgetPlan
};

// `costAndBudget`: one draw's cost and the currency at hand, as for
// ComputeBudgetPlan.
TTargetPlan ComputeTargetPlan(const TTrialSettings& settings, const TDrawModel& model, double target,
                              std::optional<std::pair<double, double>> costAndBudget = std::nullopt);

} // namespace corvanel
