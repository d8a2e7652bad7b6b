// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/exact_probability.h"

#include "stats/multinomial_tail.h"

#include <array>

namespace corvanel {
namespace {

// Pairs each card's need with the number of generator values that map to it, so these weights only
// mean something out of GeneratorValueCount, the total that HitProbability and MissProbability
// pass along with them.
std::array<TCardNeed, 3> CardNeeds(const TTrialSettings& settings, const TCardValueCounts& counts) {
    return {TCardNeed{counts.A, settings.NeedA}, TCardNeed{counts.B, settings.NeedB},
            TCardNeed{counts.C, settings.NeedC}};
}

// Every card of the pool equally likely: A, B and C one weight each of the
// pool's, where the pool holds them.
std::array<TCardNeed, 3> IdealCardNeeds(const TTrialSettings& settings) {
    // Both callers have already turned away a pool of 0 or less, so A can take its weight of 1
    // unconditionally. A pool of 2 gives weights 1, 1, 0 out of 2, leaving C nothing to be drawn
    // with.
    const std::int32_t pool = settings.PoolSize;
    return {TCardNeed{1, settings.NeedA}, TCardNeed{pool >= 2 ? 1u : 0u, settings.NeedB},
            TCardNeed{pool >= 3 ? 1u : 0u, settings.NeedC}};
}

} // namespace

double HitProbability(const TTrialSettings& settings) {
    return MultinomialTail(settings.DrawsPerTrial, CardNeeds(settings, CardValueCounts(settings.PoolSize)),
                           GeneratorValueCount);
}

double MissProbability(const TTrialSettings& settings) {
    return MultinomialMiss(settings.DrawsPerTrial, CardNeeds(settings, CardValueCounts(settings.PoolSize)),
                           GeneratorValueCount);
}

std::optional<double> IdealHitProbability(const TTrialSettings& settings) {
    // This has to come before the cast below, which would turn a negative PoolSize into a huge
    // unsigned total.
    if (settings.PoolSize <= 0) {
        return std::nullopt;
    }
    // With the pool itself as the total, a weight of 1 is a chance of 1/PoolSize.
    return MultinomialTail(settings.DrawsPerTrial, IdealCardNeeds(settings),
                           static_cast<std::uint64_t>(settings.PoolSize));
}

std::optional<double> IdealMissProbability(const TTrialSettings& settings) {
    if (settings.PoolSize <= 0) {
        return std::nullopt;
    }
    return MultinomialMiss(settings.DrawsPerTrial, IdealCardNeeds(settings),
                           static_cast<std::uint64_t>(settings.PoolSize));
}

} // namespace corvanel
