// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/observed_rate.h"

#include <boost/math/special_functions/beta.hpp>

namespace corvanel {
namespace {

// The central interval of Beta(a, b) that leaves `tail` on each side. The
// upper end comes from the complement, so it keeps its digits near 1.
TInterval BetaCentral(double a, double b, double tail) {
    return {boost::math::ibeta_inv(a, b, tail), boost::math::ibetac_inv(a, b, tail)};
}

bool Holds(const TInterval& interval, double value) {
    return interval.Low <= value && value <= interval.High;
}

} // namespace

TObservedProblem CheckObserved(const TObservedDraws& observed) {
    if (observed.Draws < 1) {
        return TObservedProblem::DrawsOutOfRange;
    }
    if (observed.Hits < 0 || observed.Hits > observed.Draws) {
        return TObservedProblem::HitsOutOfRange;
    }
    if (!(observed.Level > 0 && observed.Level < 1)) {
        return TObservedProblem::LevelOutOfRange;
    }
    return TObservedProblem::None;
}

std::optional<TObservedRate> ComputeObservedRate(const TObservedDraws& observed) {
    if (CheckObserved(observed) != TObservedProblem::None) {
        return std::nullopt;
    }
    const double n = observed.Draws;
    const double k = observed.Hits;
    const double tail = (1 - observed.Level) / 2;
    const bool none = observed.Hits == 0;
    const bool all = observed.Hits == observed.Draws;

    TObservedRate rate;
    rate.Estimate = k / n;
    // Clopper & Pearson: the chances whose binomial tails at k reach `tail`,
    // which are quantiles of Beta(k, n - k + 1) and Beta(k + 1, n - k).
    rate.ClopperPearson = {none ? 0 : boost::math::ibeta_inv(k, n - k + 1, tail),
                           all ? 1 : boost::math::ibetac_inv(k + 1, n - k, tail)};
    const TInterval jeffreys = BetaCentral(k + 0.5, n - k + 0.5, tail);
    rate.Jeffreys = {none ? 0 : jeffreys.Low, all ? 1 : jeffreys.High};
    rate.Wilson = WilsonInterval(observed.Hits, observed.Draws, observed.Level);
    rate.PosteriorMean = (k + 1) / (n + 2);
    rate.Posterior = BetaCentral(k + 1, n - k + 1, tail);
    return rate;
}

std::optional<TPublishedCheck> CheckPublished(const TObservedDraws& observed, const TObservedRate& rate,
                                              double chance) {
    if (CheckObserved(observed) != TObservedProblem::None || !(chance >= 0 && chance <= 1)) {
        return std::nullopt;
    }
    const double n = observed.Draws;
    const double k = observed.Hits;
    TPublishedCheck check;
    check.Chance = chance;
    // Binomial tails as incomplete beta functions, each computed directly
    // rather than as one minus the other, so a small tail keeps its digits:
    // P(X <= k) = I_{1-r}(n - k, k + 1) and P(X >= k) = I_r(k, n - k + 1).
    check.AtMost = observed.Hits == observed.Draws ? 1 : boost::math::ibetac(k + 1, n - k, chance);
    check.AtLeast = observed.Hits == 0 ? 1 : boost::math::ibeta(k, n - k + 1, chance);
    check.InClopperPearson = Holds(rate.ClopperPearson, chance);
    check.InJeffreys = Holds(rate.Jeffreys, chance);
    check.InWilson = Holds(rate.Wilson, chance);
    check.InPosterior = Holds(rate.Posterior, chance);
    return check;
}

double PosteriorDensity(const TObservedDraws& observed, double chance) {
    if (CheckObserved(observed) != TObservedProblem::None || !(chance >= 0 && chance <= 1)) {
        return 0;
    }
    const double k = observed.Hits;
    return boost::math::ibeta_derivative(k + 1, observed.Draws - k + 1, chance);
}

} // namespace corvanel
