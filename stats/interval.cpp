// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/interval.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>

namespace corvanel {

double ConfidenceZ(double confidence) {
    // From the upper tail: (1 + confidence) / 2 would round away the digits of
    // a level near 1 (0.999999 lost four of them).
    return boost::math::quantile(boost::math::complement(boost::math::normal(), (1 - confidence) / 2));
}

double WilsonHalfWidth(double ratio, double trials, double z) {
    const double z2n = z * z / trials;
    return z / (1 + z2n) * std::sqrt(ratio * (1 - ratio) / trials + z2n / (4 * trials));
}

TInterval WilsonInterval(std::int64_t hits, std::int64_t trials, double confidence) {
    if (trials <= 0 || !(confidence < 1)) {
        return {};
    }
    const double n = static_cast<double>(trials);
    const double ratio = static_cast<double>(std::clamp<std::int64_t>(hits, 0, trials)) / n;
    if (confidence <= 0) {
        return {ratio, ratio};
    }
    const double z = ConfidenceZ(confidence);
    const double z2n = z * z / n;
    const double centre = (ratio + z2n / 2) / (1 + z2n);
    const double halfWidth = WilsonHalfWidth(ratio, n, z);
    // At 0 or all hits the bound is exactly 0 or 1; keep rounding from moving it.
    return {ratio == 0 ? 0 : std::max(0.0, centre - halfWidth), ratio == 1 ? 1 : std::min(1.0, centre + halfWidth)};
}

TInterval DistinctTrialInterval(std::int64_t trials, std::int64_t hits, std::int64_t distinct,
                                std::optional<std::int64_t> distinctHits) {
    if (distinct >= trials) {
        return WilsonInterval(hits, trials, WilsonConfidence);
    }
    if (distinctHits) {
        return WilsonInterval(*distinctHits, distinct, WilsonConfidence);
    }
    const double share = static_cast<double>(hits) / static_cast<double>(trials);
    return WilsonInterval(std::llround(share * static_cast<double>(distinct)), distinct, WilsonConfidence);
}

} // namespace corvanel
