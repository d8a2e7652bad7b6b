// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The count of one card in n draws, binomial (with replacement) or
// hypergeometric (without), walked term by term with the cuts the draw
// models' exact answers share.
// Internal to stats.

#include "stats/compensated_sum.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/hypergeometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvanel::model_law {

namespace bm = boost::math;

inline constexpr double CutShare = 1e-17;
inline constexpr double CutFloor = 1e-305;
inline constexpr double Infinity = std::numeric_limits<double>::infinity();
// A term walked by its ratio is taken afresh from Boost this often, and
// whenever it is under the normal range, so rounding cannot build up.
inline constexpr int AnchorSteps = 64;
inline constexpr double Tiny = 1e-290;

// The count of one card in `draws` draws out of a population of `total`
// holding `weight` of it: binomial with replacement, hypergeometric without.
class TCountLaw {
public:
    TCountLaw(bool withoutReplacement, std::uint64_t total, std::uint64_t weight, std::int64_t draws)
        : deck_(withoutReplacement), total_(total), weight_(weight), draws_(draws) {
        if (deck_) {
            low_ =
                std::max<std::int64_t>(0, draws + static_cast<std::int64_t>(weight) - static_cast<std::int64_t>(total));
            high_ = std::min<std::int64_t>(static_cast<std::int64_t>(weight), draws);
        } else if (weight == 0) {
            low_ = high_ = 0;
        } else if (weight == total) {
            low_ = high_ = draws;
        } else {
            low_ = 0;
            high_ = draws;
        }
    }

    std::int64_t Low() const { return low_; }
    std::int64_t High() const { return high_; }
    bool Fixed() const { return low_ == high_; }

    double Pmf(std::int64_t x) const {
        if (x < low_ || x > high_) {
            return 0;
        }
        if (Fixed()) {
            return 1;
        }
        if (deck_) {
            return HypergeometricPmf(x);
        }
        if (flipped_) {
            return bm::pdf(Binomial(), static_cast<double>(draws_ - x));
        }
        return bm::pdf(Binomial(), static_cast<double>(x));
    }

    // P(X >= need), summed from the side away from the mode so the terms
    // fall and the sum stops once what is left is under 1e-17 of it: Boost's
    // hypergeometric cdf walks every term from one end instead.
    // `startPmf`, when not negative, is Pmf(AtLeastStart(need)), known to the caller.
    double AtLeast(std::int64_t need, double startPmf = -1) const {
        if (need <= low_) {
            return 1;
        }
        if (need > high_) {
            return 0;
        }
        const bool upper = static_cast<double>(need) > Mode();
        TSum sum;
        double p = 0;
        for (std::int64_t x = AtLeastStart(need), steps = 0; x >= low_ && x <= high_; x += upper ? 1 : -1, ++steps) {
            if (steps == 0 && startPmf >= 0) {
                p = startPmf;
            } else {
                p = steps % AnchorSteps == 0 || p < Tiny ? Pmf(x) : (upper ? p * Ratio(x - 1) : p / Ratio(x));
            }
            sum.Add(p);
            const double rest = upper ? AboveBound(x, p) : BelowBound(x, p);
            if (rest <= CutShare * sum.Value() || rest < CutFloor) {
                break;
            }
        }
        return upper ? sum.Value() : 1 - sum.Value();
    }

    // The count AtLeast starts from; -1 when its answer is 0 or 1 outright.
    std::int64_t AtLeastStart(std::int64_t need) const {
        if (need <= low_ || need > high_) {
            return -1;
        }
        return static_cast<double>(need) > Mode() ? need : need - 1;
    }

    // Pmf(x) with one draw fewer, from Pmf(x) now: hypergeometric only.
    double PmfWithOneDrawFewer(std::int64_t x, double pmf) const {
        const double drawn = static_cast<double>(draws_), count = static_cast<double>(x);
        const double others = static_cast<double>(total_ - weight_) - drawn + count + 1;
        if (others <= 0 || draws_ <= 0) {
            return -1;
        }
        return pmf * (drawn - count) * (static_cast<double>(total_) - drawn + 1) / (others * drawn);
    }

    double Mode() const {
        if (deck_) {
            return std::floor(static_cast<double>(draws_ + 1) * static_cast<double>(weight_ + 1) /
                              static_cast<double>(total_ + 2));
        }
        return std::floor(static_cast<double>(draws_ + 1) * Share());
    }

    double Mean() const { return static_cast<double>(draws_) * Share(); }
    double Spread() const {
        double variance = Mean() * (1 - Share());
        if (deck_ && total_ > 1) {
            variance *=
                static_cast<double>(total_ - static_cast<std::uint64_t>(draws_)) / static_cast<double>(total_ - 1);
        }
        return std::sqrt(std::max(variance, 0.0));
    }

    // Pmf(x + 1) / Pmf(x), for low <= x < high.
    double Ratio(std::int64_t x) const {
        const double up = static_cast<double>(draws_ - x);
        if (deck_) {
            const double others = static_cast<double>(total_ - weight_) - static_cast<double>(draws_ - x - 1);
            return static_cast<double>(static_cast<std::int64_t>(weight_) - x) * up /
                (static_cast<double>(x + 1) * others);
        }
        return up / static_cast<double>(x + 1) * static_cast<double>(weight_) / static_cast<double>(total_ - weight_);
    }

    // Both laws are log-concave, so past the mode the terms fall at least
    // geometrically: P(X > x) <= Pmf(x) r / (1 - r) with r = Ratio(x) < 1,
    // and P(X < x) likewise below the mode. Infinity where no such bound holds.
    double AboveBound(std::int64_t x, double pmf) const {
        if (x >= high_) {
            return 0;
        }
        const double r = Ratio(x);
        return r < 1 ? pmf * r / (1 - r) : Infinity;
    }
    double BelowBound(std::int64_t x, double pmf) const {
        if (x <= low_) {
            return 0;
        }
        const double r = 1 / Ratio(x - 1);
        return r < 1 ? pmf * r / (1 - r) : Infinity;
    }

    // Counts within which all but under CutFloor of the law lies.
    std::int64_t LikelyLow() const {
        const std::int64_t edge = static_cast<std::int64_t>(std::floor(Mean() - 40 * Spread() - 40));
        return edge > low_ && BelowBound(edge, Pmf(edge)) < CutFloor ? edge : low_;
    }
    std::int64_t LikelyHigh() const {
        const std::int64_t edge = static_cast<std::int64_t>(std::ceil(Mean() + 40 * Spread() + 40));
        return edge < high_ && AboveBound(edge, Pmf(edge)) < CutFloor ? edge : high_;
    }

private:
    // Boost takes the share alone and forms 1 - share itself, which loses the
    // digits of a complement near 0: a share over 1/2 is counted from the
    // other side, X = draws - (draws of anything else).
    bm::binomial_distribution<double> Binomial() const {
        const double share = flipped_ ? static_cast<double>(total_ - weight_) / static_cast<double>(total_) : Share();
        return bm::binomial_distribution<double>(static_cast<double>(draws_), share);
    }
    // Boost's hypergeometric pdf factors every prime up to the deck's size
    // for decks from 171 to about 10^5 cards (tens of microseconds a term).
    // For those and larger ones the same term is a ratio of three binomial
    // terms at one share s, whose powers of s cancel:
    //     C(k, x) C(N - k, n - x) / C(N, n)
    //         = Bin(k, s)(x) Bin(N - k, s)(n - x) / Bin(N, s)(n),
    // each good to a few dozen ulp; s = n / N keeps the divisor at its mode.
    double HypergeometricPmf(std::int64_t x) const {
        constexpr std::uint64_t FactorialTable = 170;
        if (total_ <= FactorialTable) {
            return bm::pdf(Hypergeometric(), static_cast<unsigned>(x));
        }
        const double share = static_cast<double>(draws_) / static_cast<double>(total_);
        const auto term = [share](std::uint64_t trials, std::int64_t k) {
            return bm::pdf(bm::binomial_distribution<double>(static_cast<double>(trials), share),
                           static_cast<double>(k));
        };
        return term(weight_, x) * term(total_ - weight_, draws_ - x) / term(total_, draws_);
    }

    bm::hypergeometric_distribution<double> Hypergeometric() const {
        return bm::hypergeometric_distribution<double>(static_cast<unsigned>(weight_), static_cast<unsigned>(draws_),
                                                       static_cast<unsigned>(total_));
    }
    double Share() const { return static_cast<double>(weight_) / static_cast<double>(total_); }
    bool deck_;
    std::uint64_t total_, weight_;
    bool flipped_ = !deck_ && 2 * weight_ > total_;
    std::int64_t draws_;
    std::int64_t low_ = 0, high_ = 0;
};

} // namespace corvanel::model_law
