// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/exact_probability.h"

#include "stats/multinomial_tail.h"

#include <array>

namespace corvanel {
namespace {

std::array<TCardNeed, 3> CardNeeds(const TTrialSettings& settings, const TCardValueCounts& counts) {
    return {TCardNeed{counts.A, settings.NeedA}, TCardNeed{counts.B, settings.NeedB},
            TCardNeed{counts.C, settings.NeedC}};
}

double TailForWeights(const TTrialSettings& settings, std::uint64_t weightA, std::uint64_t weightB,
                      std::uint64_t weightC, std::uint64_t totalWeight) {
    const std::array<TCardNeed, 3> cards{TCardNeed{weightA, settings.NeedA}, TCardNeed{weightB, settings.NeedB},
                                         TCardNeed{weightC, settings.NeedC}};
    return MultinomialTail(settings.DrawsPerTrial, cards, totalWeight);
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
    if (settings.PoolSize <= 0) {
        return std::nullopt;
    }
    const std::int32_t pool = settings.PoolSize;
    return TailForWeights(settings, 1, pool >= 2 ? 1 : 0, pool >= 3 ? 1 : 0, static_cast<std::uint64_t>(pool));
}

} // namespace corvanel
