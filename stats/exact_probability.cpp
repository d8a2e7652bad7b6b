// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/exact_probability.h"

#include "stats/multinomial_tail.h"

#include <array>

namespace corvanel {
namespace {

constexpr std::uint64_t GeneratorValues = 32768;

double TailForWeights(const TTrialSettings& settings, std::uint64_t weightA, std::uint64_t weightB,
                      std::uint64_t weightC, std::uint64_t totalWeight) {
    const std::array<TCardNeed, 3> cards{TCardNeed{weightA, settings.NeedA},
                                         TCardNeed{weightB, settings.NeedB},
                                         TCardNeed{weightC, settings.NeedC}};
    return MultinomialTail(settings.DrawsPerTrial, cards, totalWeight);
}

} // namespace

TCardValueCounts CardValueCounts(std::int32_t poolSize) {
    // Counted, not derived: wrapped products and negative pools follow no
    // simple formula, and 32768 steps cost microseconds.
    TCardValueCounts counts;
    for (std::int32_t value = 0; value < static_cast<std::int32_t>(GeneratorValues); ++value) {
        switch (DrawIndex(poolSize, value)) {
        case 0: ++counts.A; break;
        case 1: ++counts.B; break;
        case 2: ++counts.C; break;
        default: break;
        }
    }
    return counts;
}

double HitProbability(const TTrialSettings& settings) {
    const TCardValueCounts counts = CardValueCounts(settings.PoolSize);
    return TailForWeights(settings, counts.A, counts.B, counts.C, GeneratorValues);
}

std::optional<double> IdealHitProbability(const TTrialSettings& settings) {
    if (settings.PoolSize <= 0) {
        return std::nullopt;
    }
    const std::int32_t pool = settings.PoolSize;
    return TailForWeights(settings, 1, pool >= 2 ? 1 : 0, pool >= 3 ? 1 : 0,
                          static_cast<std::uint64_t>(pool));
}

} // namespace corvanel
