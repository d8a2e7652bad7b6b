// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// From a person's own draws back to the chance behind them: k hits in n draws
// give intervals for the chance of a hit, and a published chance can be set
// against them. The Wald interval (estimate +- z * standard error) is left out
// on purpose: for rare cards it runs below zero. Sources in docs/design.md.

#include "stats/interval.h"

#include <cstdint>
#include <optional>

namespace corvanel {

// The draws a person made and the hits among them, with the level of every
// interval (WilsonConfidence unless asked otherwise).
struct TObservedDraws {
    std::int32_t Draws = 1; // 1 to INT32_MAX
    std::int32_t Hits = 0;  // 0 to Draws
    double Level = WilsonConfidence;
    bool operator==(const TObservedDraws&) const = default;
};

// Why observed draws cannot be read; None when they can.
enum class TObservedProblem {
    None,
    DrawsOutOfRange, // fewer than 1
    HitsOutOfRange,  // negative or more than the draws
    LevelOutOfRange, // not strictly between 0 and 1 (NaN too)
};
TObservedProblem CheckObserved(const TObservedDraws& observed);

struct TObservedRate {
    double Estimate = 0;      // hits / draws
    TInterval ClopperPearson; // exact and conservative
    TInterval Jeffreys;       // central interval of Beta(k + 1/2, n - k + 1/2)
    TInterval Wilson;         // the score interval the runs show
    double PosteriorMean = 0; // of Beta(k + 1, n - k + 1), the uniform prior's posterior
    TInterval Posterior;      // its central interval at the level
};

// The three confidence intervals end at exactly 0 for no hits and at exactly 1
// for all hits; the posterior's central interval does not (its density is
// positive at both ends of [0, 1] only then). Nothing when CheckObserved fails.
std::optional<TObservedRate> ComputeObservedRate(const TObservedDraws& observed);

// A published chance r set against the draws: how often X ~ Binomial(n, r)
// gives as few hits or fewer, and as many or more, and whether r lies in each
// interval (ends included).
struct TPublishedCheck {
    double Chance = 0;
    double AtMost = 1;  // P(X <= k)
    double AtLeast = 1; // P(X >= k)
    bool InClopperPearson = false;
    bool InJeffreys = false;
    bool InWilson = false;
    bool InPosterior = false;
};

// Nothing when CheckObserved fails or the chance is outside [0, 1] (or NaN).
std::optional<TPublishedCheck> CheckPublished(const TObservedDraws& observed, const TObservedRate& rate, double chance);

// The posterior's density Beta(k + 1, n - k + 1) at a chance in [0, 1], for
// the window's chart; 0 for draws CheckObserved refuses.
double PosteriorDensity(const TObservedDraws& observed, double chance);

} // namespace corvanel
