// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Method. With k cards that need at least once (k <= 3), condition on the
// count i of the first card:
//     P = sum over i of Bin(n, p1)(i) * G(n - i),
// where G(m) is the same question for the other cards in the m draws left,
// their shares taken among the draws that are not card 1. For one card G is
// the binomial upper tail, the regularized incomplete beta I_p(t, m - t + 1)
// (Boost.Math). G only grows with m, by a known amount per extra draw: a
// draw lifts the state into the event only from "card j one short, the
// others met", so
//     G(m + 1) - G(m) = sum over j of q_j * Bin(m, q_j)(t_j - 1)
//                       * P(the others meet their needs in m - t_j + 1 draws).
// The sum therefore runs i downward from the top of its window: G is
// computed once there, then each term costs O(1) by adding these positive
// increments. Binomial terms follow their ratio recurrences and are
// recomputed by Boost every 1024 steps (a tail summed from them needs no
// incomplete beta after its start); a growing term under the normal
// double range is asked for again only once an lgamma estimate says it may
// be back. So even 2^31 - 1 draws cost a few hundred thousand terms.
//
// Window: it is centred on the most likely count given the needs (x_j =
// max(t_j, c * p_j) with the x summing to n). It is cut only under a bound:
// the terms left below L or above the top U add up to at most the sum over
// blocks [l, h] of the smaller of P(X >= l) and P(X <= h), times a bound on
// G(n - l): G itself, or for a pair the product of its cards' own chances
// (multinomial counts are negatively associated). A cut is taken only when
// its bound is at most 1e-15 of the sum so far (or under 1e-305); else the
// window widens. The tails in these bounds are bounds themselves, one pmf
// each (AtLeastBound). The cards are taken narrowest count first, and a pair
// that is likely met is taken from its shortfalls, so a rare card beside
// common ones costs its own spread, not theirs.
//
// The miss, 1 - P, is not taken as a difference where P is near 1. By
// inclusion-exclusion over the cards that fall short,
//     1 - P = sum_j S_j - sum_{j<k} S_jk + S_123,
// S_j a binomial lower tail and S_jk, S_123 the chances that those cards all
// fall short. These are sums of the same shape, conditioned on the first
// card's count i below its need, with F(m) = "the others fall short in m
// draws", which falls as m grows; so the sum runs i upward from a cut, F
// walking down in m by positive steps (one draw fewer adds the chance that
// the last draw was the one that lifted a card off its last short count).
// The cut is moved down until P(X_1 below it) times F's bound there is
// negligible. Pairs fall short with at most the product of their cards'
// chances (negative association again), so while sum_j S_j <= 1/2 the result
// is at least 5/6 of that sum and the subtraction loses under two bits;
// above it the miss is over 1/6 and 1 - P serves. Where the miss is summed,
// the hit is 1 - miss: good to an ulp of 1 instead of to about 1e-12.
//
// Error bound: each cut costs at most 1e-15 relative, per level; Boost's
// pdf, cdf and incomplete beta are good to a few dozen ulp; a recurrence
// adds at most 3 ulp per step over at most 1024 steps (< 7e-13); every sum
// is of positive terms and compensated, so its rounding stays within a few
// ulp. All told below 1e-11 relative in the figures we could check and well
// inside 1e-9. Near the bottom of the double range add the cuts under the
// floor (a few 1e-305) and the terms under the normal range, each below
// 2.3e-308: well under 1e-300 absolute. An answer under 1e-290 is summed
// again in long double where its direct sum is short enough (TinyTail).

#include "stats/multinomial_tail.h"

#include "core/card_needs.h"
#include "stats/compensated_sum.h"

#include <boost/math/distributions/binomial.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvanel {
namespace {

namespace bm = boost::math;

constexpr double CutShare = 1e-15;
// Far below what the answer must resolve (1e-300): what lies under it may be
// cut whatever the sum, so sums that underflow do not widen without end.
constexpr double CutFloor = 1e-305;
constexpr int AnchorSteps = 1024;
constexpr std::int64_t BoundCheckSteps = 256;

// A probability held with its complement, both from exact integer weights,
// so that a share of 1 or of nearly 1 keeps an exact complement.
struct TShare {
    double P = 0, Q = 1;
};

TShare ShareOf(std::uint64_t part, std::uint64_t whole) {
    return {static_cast<double>(part) / static_cast<double>(whole),
            static_cast<double>(whole - part) / static_cast<double>(whole)};
}

bm::binomial_distribution<double> Binomial(std::int64_t trials, double share) {
    return bm::binomial_distribution<double>(static_cast<double>(trials), share);
}

// Boost takes one share and forms its complement itself. Given a share near
// 1, that complement carries the share's rounding (a relative 1e-12 at
// 1 - 1e-4), raised to the power of the count: 10^-9 and worse at 10^8
// draws. So Boost is given the smaller share, which is good to an ulp, and
// the count is mirrored when the larger one is meant.
bool Mirrored(TShare share) {
    return share.P > share.Q;
}

double BinomialPmf(std::int64_t trials, std::int64_t k, TShare share) {
    if (k < 0 || k > trials) {
        return 0;
    }
    if (share.P == 0 || share.Q == 0) {
        return k == (share.P == 0 ? 0 : trials) ? 1 : 0;
    }
    if (Mirrored(share)) {
        return bm::pdf(Binomial(trials, share.Q), static_cast<double>(trials - k));
    }
    return bm::pdf(Binomial(trials, share.P), static_cast<double>(k));
}

// P(X <= k).
double BinomialAtMost(std::int64_t trials, std::int64_t k, TShare share) {
    if (k < 0) {
        return 0;
    }
    if (k >= trials || share.P == 0) {
        return 1;
    }
    if (share.Q == 0) {
        return 0;
    }
    if (Mirrored(share)) {
        return bm::cdf(bm::complement(Binomial(trials, share.Q), static_cast<double>(trials - k - 1)));
    }
    return bm::cdf(Binomial(trials, share.P), static_cast<double>(k));
}

// P(X > k), from its own side so a tiny tail keeps its digits.
double BinomialAbove(std::int64_t trials, std::int64_t k, TShare share) {
    if (k < 0) {
        return 1;
    }
    if (k >= trials || share.P == 0) {
        return 0;
    }
    if (share.Q == 0) {
        return 1;
    }
    if (Mirrored(share)) {
        return bm::cdf(Binomial(trials, share.Q), static_cast<double>(trials - k - 1));
    }
    return bm::cdf(bm::complement(Binomial(trials, share.P), static_cast<double>(k)));
}

double BinomialAtLeast(std::int64_t trials, std::int64_t need, TShare share) {
    return BinomialAbove(trials, need - 1, share);
}

// Upper bounds on the tails for deciding where a sum may stop. An incomplete
// beta at 2^31 trials costs a continued fraction of about sqrt(trials) terms;
// a term costs one pmf. Past the mode the pmf's ratio from one count to the
// next only falls, so a tail is under the geometric series of its first
// term: P(X >= k) <= pmf(k) / (1 - r(k)). Within a few per cent of the tail
// wherever it is small enough to matter; 1 nearer the mode.
double AtLeastBound(std::int64_t trials, std::int64_t k, TShare share) {
    if (k <= 0 || share.Q == 0) {
        return k > trials ? 0 : 1;
    }
    if (k > trials || share.P == 0) {
        return 0;
    }
    const double ratio = static_cast<double>(trials - k) / static_cast<double>(k + 1) * (share.P / share.Q);
    return ratio < 1 ? std::min(1.0, BinomialPmf(trials, k, share) / (1 - ratio)) : 1.0;
}

// P(X <= k) <= pmf(k) / (1 - s(k)), s(k) = pmf(k - 1) / pmf(k), below the mode.
double AtMostBound(std::int64_t trials, std::int64_t k, TShare share) {
    if (k < 0) {
        return 0;
    }
    if (k >= trials || share.P == 0) {
        return 1;
    }
    if (share.Q == 0) {
        return 0;
    }
    const double ratio = static_cast<double>(k) / static_cast<double>(trials - k + 1) * (share.Q / share.P);
    return ratio < 1 ? std::min(1.0, BinomialPmf(trials, k, share) / (1 - ratio)) : 1.0;
}

// A subnormal term has lost most of its digits: a recurrence must not grow
// from it, and it counts as 0 until Boost gives a normal value again.
bool IsUnderflowed(double value) {
    return value < std::numeric_limits<double>::min();
}

// Roughly the log of Bin(trials, share)(k): used only to tell how long an
// underflowed term stays under the smallest double, with a margin far wider
// than its error (a few 1e-6 at 2^31 trials).
double LogPmfEstimate(std::int64_t trials, std::int64_t k, TShare share) {
    const double t = static_cast<double>(trials), c = static_cast<double>(k);
    return std::lgamma(t + 1) - std::lgamma(c + 1) - std::lgamma(t - c + 1) + c * std::log(share.P) +
        (t - c) * std::log(share.Q);
}

// Steps a term under the smallest normal double can take, its log rising by
// at most logRatio a step, and still be under it: Boost would give 0 for it
// anyway, so it need not be asked again until then.
std::int64_t StepsStillUnderflowed(double logValue, double logRatio) {
    constexpr double LogUnder = -710.5; // log of the smallest normal double, less 2
    if (logRatio <= 0 || !(logValue < LogUnder)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::min(1e9, std::floor((LogUnder - logValue) / logRatio)));
}

// A binomial term walked one step at a time by its ratio recurrence, taken
// afresh from Boost every AnchorSteps steps so rounding cannot build up. A
// term under the smallest double is left at 0 for as long as it provably
// stays there, since Boost would give 0 for it anyway.
class TPmfWalk {
public:
    double Value() const { return value_; }

protected:
    TPmfWalk(std::int64_t trials, std::int64_t k, TShare share) : trials_(trials), k_(k), share_(share) {}

    // True while an underflowed term is still known to be under: the step
    // needs no more work.
    bool SkipUnderflowed() {
        if (underflowSteps_ > 0) {
            --underflowSteps_;
            return true;
        }
        return false;
    }

    // `canRise` says whether the term may still rise out of underflow along the
    // walk; `logRatio` is then its largest log rise per step.
    template <typename TLogRatio>
    void Anchor(bool canRise, TLogRatio logRatio) {
        value_ = BinomialPmf(trials_, k_, share_);
        sinceAnchor_ = 0;
        if (IsUnderflowed(value_) && canRise) {
            underflowSteps_ = StepsStillUnderflowed(LogPmfEstimate(trials_, k_, share_), logRatio());
            value_ = 0;
        }
    }

    std::int64_t trials_, k_;
    TShare share_;
    double value_ = 0;
    int sinceAnchor_ = 0;

private:
    std::int64_t underflowSteps_ = 0;
};

// Bin(trials, share)(k) for a fixed k while the trials grow one at a time.
class TPmfOverTrials : public TPmfWalk {
public:
    TPmfOverTrials(std::int64_t trials, std::int64_t k, TShare share) : TPmfWalk(trials, k, share) { Anchor(); }

    void Step() {
        ++trials_;
        if (SkipUnderflowed()) {
            return;
        }
        const bool growing = static_cast<double>(k_) > static_cast<double>(trials_) * share_.P;
        if (trials_ <= k_ || ++sinceAnchor_ >= AnchorSteps || (IsUnderflowed(value_) && growing)) {
            Anchor();
            return;
        }
        value_ *= static_cast<double>(trials_) / static_cast<double>(trials_ - k_) * share_.Q;
    }

private:
    void Anchor() {
        TPmfWalk::Anchor(k_ >= 0 && trials_ >= k_ && share_.P > 0 && share_.Q > 0, [this] {
            return std::log(static_cast<double>(trials_ + 1) / static_cast<double>(trials_ + 1 - k_)) +
                std::log(share_.Q);
        });
    }
};

// Bin(trials, share)(k) for fixed trials while k falls one at a time.
class TPmfOverCount : public TPmfWalk {
public:
    TPmfOverCount(std::int64_t trials, std::int64_t k, TShare share) : TPmfWalk(trials, k, share) { Anchor(); }

    void Step() {
        const double ratio = static_cast<double>(k_) / static_cast<double>(trials_ - k_ + 1) * (share_.Q / share_.P);
        --k_;
        if (SkipUnderflowed()) {
            return;
        }
        if (++sinceAnchor_ >= AnchorSteps || (IsUnderflowed(value_) && ratio > 1)) {
            Anchor();
            return;
        }
        value_ *= ratio;
    }

private:
    void Anchor() {
        TPmfWalk::Anchor(k_ > 0 && k_ <= trials_ && share_.Q > 0, [this] {
            return std::log(static_cast<double>(k_) / static_cast<double>(trials_ - k_ + 1)) +
                std::log(share_.Q / share_.P);
        });
    }
};

// P(Bin(trials, share) >= need) while the trials grow one at a time. Each
// step adds a positive term as good as its pmf walk's (re-anchored every
// AnchorSteps steps), so the value keeps that relative accuracy with no
// further incomplete beta.
class TTailOverTrials {
public:
    TTailOverTrials(std::int64_t trials, std::int64_t need, TShare share)
        : share_(share), lastShort_(trials, need - 1, share), value_(BinomialAtLeast(trials, need, share)) {}

    double Value() const { return value_.Value(); }

    void Step() {
        value_.Add(share_.P * lastShort_.Value());
        lastShort_.Step();
    }

private:
    TShare share_;
    TPmfOverTrials lastShort_; // P(exactly one short)
    TSum value_;
};

// Two cards with their needs and shares, and each one's share among the
// draws that are not the other.
struct TPair {
    std::int64_t Need1, Need2;
    TShare Share1, Share2, Share1Without2, Share2Without1;
};

TPair MakePair(const TCardNeed& card1, const TCardNeed& card2, std::uint64_t totalWeight) {
    return {card1.Need,
            card2.Need,
            ShareOf(card1.Weight, totalWeight),
            ShareOf(card2.Weight, totalWeight),
            ShareOf(card1.Weight, totalWeight - card2.Weight),
            ShareOf(card2.Weight, totalWeight - card1.Weight)};
}

// P(both cards meet their needs) while the draws grow one at a time, from a
// start value computed elsewhere.
class TPairOverTrials {
public:
    TPairOverTrials(std::int64_t trials, const TPair& pair, double startValue)
        : pair_(pair),
          oneShort1_(trials, pair.Need1 - 1, pair.Share1),
          rest2_(trials - pair.Need1 + 1, pair.Need2, pair.Share2Without1),
          oneShort2_(trials, pair.Need2 - 1, pair.Share2),
          rest1_(trials - pair.Need2 + 1, pair.Need1, pair.Share1Without2),
          value_(startValue) {}

    double Value() const { return value_.Value(); }

    void Step() {
        value_.Add(pair_.Share1.P * oneShort1_.Value() * rest2_.Value());
        value_.Add(pair_.Share2.P * oneShort2_.Value() * rest1_.Value());
        oneShort1_.Step();
        rest2_.Step();
        oneShort2_.Step();
        rest1_.Step();
    }

private:
    TPair pair_;
    TPmfOverTrials oneShort1_;
    TTailOverTrials rest2_;
    TPmfOverTrials oneShort2_;
    TTailOverTrials rest1_;
    TSum value_;
};

// The most likely count of the first card given that every card meets its
// need: x_j = max(need_j, c * p_j), with c such that the counts and the
// other outcomes add up to the draws.
double LikelyFirstCount(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    const double n = static_cast<double>(draws);
    auto excess = [&](double c) {
        double used = 0, weight = 0;
        for (const TCardNeed& card : cards) {
            const double p = static_cast<double>(card.Weight) / static_cast<double>(totalWeight);
            used += std::max(static_cast<double>(card.Need), c * p);
            weight += p;
        }
        return used + c * (1 - weight) - n;
    };
    double low = 0, high = n;
    for (int i = 0; i < 100; ++i) {
        const double middle = (low + high) / 2;
        (excess(middle) < 0 ? low : high) = middle;
    }
    const double p1 = static_cast<double>(cards[0].Weight) / static_cast<double>(totalWeight);
    return std::max(static_cast<double>(cards[0].Need), high * p1);
}

// A bound on the terms at counts lowest..edge. All of them at once are at
// most P(X <= edge) times G's bound at the largest m; when that is too loose
// (G growing steeply with m), blocks that double in width going down are
// bounded one by one: the smaller of their two tails times G's bound at
// their own largest m.
template <class TGUpper>
double BelowBound(std::int64_t draws, TShare share, std::int64_t lowest, std::int64_t edge, std::int64_t width,
                  TGUpper gUpper, double enough) {
    const double gAll = gUpper(draws - lowest);
    double bound = 0;
    for (std::int64_t high = edge; high >= lowest && bound <= enough; width *= 2) {
        const double atMost = AtMostBound(draws, high, share);
        if (bound + atMost * gAll <= enough) {
            return bound + atMost * gAll;
        }
        const std::int64_t low = std::max(lowest, high - width + 1);
        bound += std::min(atMost, AtLeastBound(draws, low, share)) * gUpper(draws - low);
        high = low - 1;
    }
    return bound;
}

// The same above: counts edge..highest, where G's bound is largest at the
// smallest count.
template <class TGUpper>
double AboveBound(std::int64_t draws, TShare share, std::int64_t edge, std::int64_t highest, std::int64_t width,
                  TGUpper gUpper, double enough) {
    double bound = 0;
    for (std::int64_t low = edge; low <= highest && bound <= enough; width *= 2) {
        const double atLeast = AtLeastBound(draws, low, share);
        const double g = gUpper(draws - low);
        if (bound + atLeast * g <= enough) {
            return bound + atLeast * g;
        }
        const std::int64_t high = std::min(highest, low + width - 1);
        bound += std::min(atLeast, AtMostBound(draws, high, share)) * g;
        low = high + 1;
    }
    return bound;
}

// sum over i in [lowest, highest] of Bin(draws, share)(i) * G(draws - i),
// where makeG(m) gives a walker that starts at G(m) and steps to G(m + 1),
// G grows with m, and gUpper(m) >= G(m) grows with m too.
template <class TMakeG, class TGUpper>
double SumOverFirstCount(std::int64_t draws, TShare share, std::int64_t lowest, std::int64_t highest, double likely,
                         TGUpper gUpper, TMakeG makeG) {
    if (lowest > highest) {
        return 0;
    }
    const double sigma = std::sqrt(static_cast<double>(draws) * share.P * share.Q);
    const std::int64_t peak = std::clamp(static_cast<std::int64_t>(std::llround(likely)), lowest, highest);
    const std::int64_t blockWidth = static_cast<std::int64_t>(sigma / 4) + 16;
    std::int64_t reach = static_cast<std::int64_t>(std::ceil(9 * sigma)) + 16;
    for (;;) {
        const std::int64_t top = std::min(highest, peak + reach);
        auto g = makeG(draws - top);
        TPmfOverCount pmf(draws, top, share);
        TSum sum;
        std::int64_t nextCheck = std::min(peak, top - BoundCheckSteps);
        for (std::int64_t i = top;; --i) {
            sum.Add(pmf.Value() * g.Value());
            if (i == lowest) {
                break;
            }
            if (i == nextCheck) {
                const double enough = std::max(CutShare * sum.Value(), CutFloor);
                if (BelowBound(draws, share, lowest, i - 1, blockWidth, gUpper, enough) <= enough) {
                    break;
                }
                // Checks cost a few dozen Boost calls: space them out with the
                // distance from the peak, overshooting by at most an eighth.
                nextCheck = i - std::max(BoundCheckSteps, (peak - i) / 8);
            }
            pmf.Step();
            g.Step();
        }
        const double enough = std::max(CutShare * sum.Value(), CutFloor);
        if (top == highest || AboveBound(draws, share, top + 1, highest, blockWidth, gUpper, enough) <= enough) {
            return sum.Value();
        }
        reach *= 2;
    }
}

double PairShortProbability(std::int64_t draws, const TCardNeed& card1, const TCardNeed& card2,
                            std::uint64_t totalWeight, double floor);

// Where both cards are likely met, 1 - (S1 + S2 - S12), S the chances to fall
// short, alone and together: the value keeps its digits near 1, and the
// short sum spans at most the first need, never the spread of its count,
// which at 10^9 draws is a few hundred thousand terms. None where the
// shortfalls may add up to more than 1/2 (then the miss may cancel).
std::optional<double> PairFromShortfalls(std::int64_t draws, const TCardNeed& card1, const TCardNeed& card2,
                                         std::uint64_t totalWeight) {
    const TShare share1 = ShareOf(card1.Weight, totalWeight), share2 = ShareOf(card2.Weight, totalWeight);
    if (AtMostBound(draws, card1.Need - 1, share1) + AtMostBound(draws, card2.Need - 1, share2) > 0.5) {
        return std::nullopt;
    }
    const double alone = BinomialAtMost(draws, card1.Need - 1, share1) + BinomialAtMost(draws, card2.Need - 1, share2);
    // S12 <= min(S1, S2), so the miss is at least alone / 2: a cut of
    // CutShare * alone costs it at most 2e-15.
    const double miss = alone - PairShortProbability(draws, card1, card2, totalWeight, CutShare * alone);
    return 1 - miss;
}

double PairProbability(std::int64_t draws, const TCardNeed& card1, const TCardNeed& card2, std::uint64_t totalWeight) {
    if (const std::optional<double> fromShortfalls = PairFromShortfalls(draws, card1, card2, totalWeight)) {
        return *fromShortfalls;
    }
    const TPair pair = MakePair(card1, card2, totalWeight);
    const std::array<TCardNeed, 2> cards{card1, card2};
    return SumOverFirstCount(
        draws, pair.Share1, pair.Need1, draws - pair.Need2, LikelyFirstCount(draws, cards, totalWeight),
        [&](std::int64_t rest) { return AtLeastBound(rest, pair.Need2, pair.Share2Without1); },
        [&](std::int64_t rest) { return TTailOverTrials(rest, pair.Need2, pair.Share2Without1); });
}

double TripleProbability(std::int64_t draws, std::span<const TCardNeed, 3> cards, std::uint64_t totalWeight) {
    const TShare share1 = ShareOf(cards[0].Weight, totalWeight);
    const std::uint64_t restWeight = totalWeight - cards[0].Weight;
    const TPair pair = MakePair(cards[1], cards[2], restWeight);
    // The pair's counts are negatively associated too: its chance is at most
    // the product of the two cards' own.
    auto pairUpper = [&](std::int64_t rest) {
        return AtLeastBound(rest, pair.Need1, pair.Share1) * AtLeastBound(rest, pair.Need2, pair.Share2);
    };
    return SumOverFirstCount(draws, share1, cards[0].Need, draws - pair.Need1 - pair.Need2,
                             LikelyFirstCount(draws, cards, totalWeight), pairUpper,
                             [&](std::int64_t rest) {
        return TPairOverTrials(rest, pair, PairProbability(rest, cards[1], cards[2], restWeight));
    });
}

// Bin(trials, share)(k) for a fixed k while the trials fall one at a time.
class TPmfDownTrials : public TPmfWalk {
public:
    TPmfDownTrials(std::int64_t trials, std::int64_t k, TShare share) : TPmfWalk(trials, k, share) { Anchor(); }

    void Step() {
        const std::int64_t before = trials_--;
        if (share_.P == 0 || share_.Q == 0) {
            Anchor();
            return;
        }
        if (SkipUnderflowed()) {
            return;
        }
        const bool growing = static_cast<double>(k_) < static_cast<double>(trials_) * share_.P;
        if (trials_ <= k_ || ++sinceAnchor_ >= AnchorSteps || (IsUnderflowed(value_) && growing)) {
            Anchor();
            return;
        }
        value_ *= static_cast<double>(before - k_) / static_cast<double>(before) / share_.Q;
    }

private:
    void Anchor() {
        TPmfWalk::Anchor(k_ >= 0 && trials_ > k_ && share_.P > 0 && share_.Q > 0, [this] {
            return std::log(static_cast<double>(trials_ - k_) / static_cast<double>(trials_)) - std::log(share_.Q);
        });
    }
};

// Bin(trials, share)(k) for fixed trials while k rises one at a time.
class TPmfUpCount : public TPmfWalk {
public:
    TPmfUpCount(std::int64_t trials, std::int64_t k, TShare share) : TPmfWalk(trials, k, share) { Anchor(); }

    void Step() {
        if (share_.P == 0 || share_.Q == 0) {
            ++k_;
            Anchor();
            return;
        }
        const double ratio = static_cast<double>(trials_ - k_) / static_cast<double>(k_ + 1) * (share_.P / share_.Q);
        ++k_;
        if (SkipUnderflowed()) {
            return;
        }
        if (k_ >= trials_ || ++sinceAnchor_ >= AnchorSteps || (IsUnderflowed(value_) && ratio > 1)) {
            Anchor();
            return;
        }
        value_ *= ratio;
    }

private:
    void Anchor() {
        TPmfWalk::Anchor(k_ >= 0 && k_ < trials_ && share_.P > 0 && share_.Q > 0, [this] {
            return std::log(static_cast<double>(trials_ - k_) / static_cast<double>(k_ + 1)) +
                std::log(share_.P / share_.Q);
        });
    }
};

// P(Bin(trials, share) < need) while the trials fall one at a time: each
// draw fewer adds the chance that the last draw was the one that met it
// (positive terms: as accurate as TTailOverTrials).
class TShortOverTrials {
public:
    TShortOverTrials(std::int64_t trials, std::int64_t need, TShare share)
        : share_(share), lastShort_(trials - 1, need - 1, share), value_(BinomialAtMost(trials, need - 1, share)) {}

    double Value() const { return value_.Value(); }

    void Step() {
        value_.Add(share_.P * lastShort_.Value());
        lastShort_.Step();
    }

private:
    TShare share_;
    TPmfDownTrials lastShort_; // P(exactly one short) a draw earlier
    TSum value_;
};

// P(both cards of a pair fall short) while the draws fall one at a time,
// from a start value computed elsewhere: a draw fewer adds the chance that
// the last draw took one card off its last short count, the other short.
class TPairShortOverTrials {
public:
    TPairShortOverTrials(std::int64_t trials, const TPair& pair, double startValue)
        : pair_(pair),
          oneShort1_(trials - 1, pair.Need1 - 1, pair.Share1),
          rest2_(trials - pair.Need1, pair.Need2, pair.Share2Without1),
          oneShort2_(trials - 1, pair.Need2 - 1, pair.Share2),
          rest1_(trials - pair.Need2, pair.Need1, pair.Share1Without2),
          value_(startValue) {}

    double Value() const { return value_.Value(); }

    void Step() {
        value_.Add(pair_.Share1.P * oneShort1_.Value() * rest2_.Value());
        value_.Add(pair_.Share2.P * oneShort2_.Value() * rest1_.Value());
        oneShort1_.Step();
        rest2_.Step();
        oneShort2_.Step();
        rest1_.Step();
    }

private:
    TPair pair_;
    TPmfDownTrials oneShort1_;
    TShortOverTrials rest2_;
    TPmfDownTrials oneShort2_;
    TShortOverTrials rest1_;
    TSum value_;
};

// sum over i in [0, top] of Bin(draws, share)(i) * F(draws - i), where F
// falls as its draws grow, so each term's F grows with i: makeF(m) gives a
// walker that starts at F(m) and steps to F(m - 1), and fUpper(m) >= F(m).
// The sum runs upward from a cut under which the terms add up to at most
// P(X < cut) * fUpper(draws - cut + 1); the cut moves down until that is
// negligible: under 1e-15 of the sum, or under `floor`, the absolute error
// the caller can bear (a part of a larger miss needs no finer cut).
template <class TMakeF, class TFUpper>
double SumShortOverFirstCount(std::int64_t draws, TShare share, std::int64_t top, double floor, TFUpper fUpper,
                              TMakeF makeF) {
    auto belowCut = [&](std::int64_t cut) { return AtMostBound(draws, cut - 1, share) * fUpper(draws - cut + 1); };
    const double known = std::max(floor, CutFloor);
    if (top < 0 || belowCut(top + 1) <= floor) {
        return 0;
    }
    // The bound only grows with the cut: the first reach whose bound is
    // under what the caller can bear, found by doubling then halving,
    // usually needs no second window.
    std::int64_t reach = 16;
    while (reach < top && belowCut(top - reach) > known) {
        reach *= 2;
    }
    for (std::int64_t step = reach / 4; step >= 16; step /= 2) {
        if (reach - step >= top || belowCut(top - (reach - step)) <= known) {
            reach -= step;
        }
    }
    for (;;) {
        const std::int64_t cut = std::max<std::int64_t>(0, top - reach);
        auto f = makeF(draws - cut);
        TPmfUpCount pmf(draws, cut, share);
        TSum sum;
        for (std::int64_t i = cut;; ++i) {
            sum.Add(pmf.Value() * f.Value());
            if (i == top) {
                break;
            }
            pmf.Step();
            f.Step();
        }
        const double enough = std::max({CutShare * sum.Value(), CutFloor, floor});
        if (cut == 0 || AtMostBound(draws, cut - 1, share) * fUpper(draws - cut + 1) <= enough) {
            return sum.Value();
        }
        reach *= 2;
    }
}

// P(card1 < its need and card2 < its need), to within `floor` absolute.
double PairShortProbability(std::int64_t draws, const TCardNeed& card1, const TCardNeed& card2,
                            std::uint64_t totalWeight, double floor) {
    const TPair pair = MakePair(card1, card2, totalWeight);
    return SumShortOverFirstCount(
        draws, pair.Share1, std::min(draws, pair.Need1 - 1), floor,
        [&](std::int64_t rest) { return AtMostBound(rest, pair.Need2 - 1, pair.Share2Without1); },
        [&](std::int64_t rest) { return TShortOverTrials(rest, pair.Need2, pair.Share2Without1); });
}

// P(all three cards fall short), to within `floor` absolute.
double TripleShortProbability(std::int64_t draws, std::span<const TCardNeed, 3> cards, std::uint64_t totalWeight,
                              double floor) {
    const TShare share1 = ShareOf(cards[0].Weight, totalWeight);
    const std::uint64_t restWeight = totalWeight - cards[0].Weight;
    const TPair pair = MakePair(cards[1], cards[2], restWeight);
    // Negatively associated counts again: both short is at most the product.
    auto pairUpper = [&](std::int64_t rest) {
        return AtMostBound(rest, pair.Need1 - 1, pair.Share1) * AtMostBound(rest, pair.Need2 - 1, pair.Share2);
    };
    // A start value off by d moves the sum by at most d.
    return SumShortOverFirstCount(draws, share1, std::min(draws, cards[0].Need - 1), floor, pairUpper,
                                  [&](std::int64_t rest) {
        return TPairShortOverTrials(rest, pair, PairShortProbability(rest, cards[1], cards[2], restWeight, floor));
    });
}

// The cards that are needed, after checking the weights against the total.
// Each weight is checked against what the total has left, so no sum of
// weights is formed that could wrap.
std::vector<TCardNeed> NeededCards(std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    if (cards.size() > 3) {
        throw std::invalid_argument("MultinomialTail: at most three cards");
    }
    if (totalWeight == 0) {
        throw std::invalid_argument("MultinomialTail: no total weight");
    }
    std::uint64_t left = totalWeight;
    std::vector<TCardNeed> needed;
    for (const TCardNeed& card : cards) {
        if (card.Weight > left) {
            throw std::invalid_argument("MultinomialTail: weights exceed the total");
        }
        left -= card.Weight;
        if (card.Need > 0) {
            needed.push_back(card);
        }
    }
    return needed;
}

TCardQuestion QuestionOf(std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    TCardQuestion question;
    question.TotalWeight = totalWeight;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        question.Needs[i] = cards[i].Need;
        question.Weights[i] = cards[i].Weight;
    }
    return question;
}

// Under this the double sums above lose their terms to underflow (their cuts
// stop at CutFloor): the answer is summed again in long double, whose range
// reaches far below, so a tiny target is held against its true value.
constexpr double TinyBelow = 1e-290;
// Direct sums only: beyond these many counts of the first card (of the first
// and second for three cards) the double answer stands.
constexpr std::int64_t TinyPairCounts = 2000;
constexpr std::int64_t TinyTripleCounts = 100;

std::optional<long double> TinyTail(std::int64_t draws, std::span<const TCardNeed> needed, std::uint64_t totalWeight) {
    const long double p = static_cast<long double>(needed[0].Weight) / static_cast<long double>(totalWeight);
    const std::int64_t need = needed[0].Need;
    if (needed.size() == 1) {
        if (need > draws) {
            return 0.0L;
        }
        if (needed[0].Weight == totalWeight) {
            return 1.0L;
        }
        return bm::cdf(bm::complement(bm::binomial_distribution<long double>(static_cast<long double>(draws), p),
                                      static_cast<long double>(need - 1)));
    }
    std::int64_t restNeed = 0;
    for (const TCardNeed& card : needed.subspan(1)) {
        restNeed += card.Need;
    }
    const std::int64_t last = draws - restNeed;
    const std::int64_t limit = needed.size() == 2 ? TinyPairCounts : TinyTripleCounts;
    if (last < need) {
        return 0.0L;
    }
    if (last - need >= limit) {
        return std::nullopt;
    }
    const bm::binomial_distribution<long double> first(static_cast<long double>(draws), p);
    long double pmf = bm::pdf(first, static_cast<long double>(need));
    long double sum = 0;
    for (std::int64_t i = need; i <= last; ++i) {
        const std::optional<long double> rest = TinyTail(draws - i, needed.subspan(1), totalWeight - needed[0].Weight);
        if (!rest) {
            return std::nullopt;
        }
        sum += pmf * *rest;
        pmf *= static_cast<long double>(draws - i) / static_cast<long double>(i + 1) * (p / (1 - p));
    }
    return sum;
}

// The long double sum where it can be had, rounded to a double (subnormal
// if it must be); else the double answer.
double TinyResult(std::int64_t draws, const std::vector<TCardNeed>& needed, std::uint64_t totalWeight,
                  double fallback) {
    const std::optional<long double> tiny = TinyTail(draws, needed, totalWeight);
    return tiny ? static_cast<double>(std::clamp(*tiny, 0.0L, 1.0L)) : std::max(fallback, 0.0);
}

// The cards with the narrowest count first (the smallest p (1 - p)): the
// outer sum spans a few spreads of the first card's count, the inner sums
// once per window those of the others. A rare card needed many times beside
// common ones then costs a few thousand terms a call instead of a few
// hundred thousand.
std::vector<TCardNeed> NarrowestFirst(std::vector<TCardNeed> cards, std::uint64_t totalWeight) {
    auto spread = [&](const TCardNeed& card) {
        return static_cast<long double>(card.Weight) * static_cast<long double>(totalWeight - card.Weight);
    };
    std::stable_sort(cards.begin(), cards.end(),
                     [&](const TCardNeed& a, const TCardNeed& b) { return spread(a) < spread(b); });
    return cards;
}

double TailOfNeeded(std::int64_t draws, const std::vector<TCardNeed>& needed, std::uint64_t totalWeight);

// Beside others a card that all but surely meets its need (3 copies where
// 10^8 are likely) adds a level of sums for nothing: the others' answer
// without it is above the true one by at most its shortfall chance S. It
// stands when S is at most 1e-15 of it; none otherwise, or where no card's S
// is under 1e-30 (then the others' sum would rarely stand, and is not tried).
std::optional<double> TailWithoutASureCard(std::int64_t draws, const std::vector<TCardNeed>& needed,
                                           std::uint64_t totalWeight) {
    if (needed.size() < 2) {
        return std::nullopt;
    }
    for (std::size_t j = 0; j < needed.size(); ++j) {
        const double shortfall = AtMostBound(draws, needed[j].Need - 1, ShareOf(needed[j].Weight, totalWeight));
        if (shortfall > 1e-30) {
            continue;
        }
        std::vector<TCardNeed> others = needed;
        others.erase(others.begin() + static_cast<std::ptrdiff_t>(j));
        const double withoutIt = TailOfNeeded(draws, others, totalWeight);
        if (shortfall <= CutShare * withoutIt) {
            return withoutIt;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

double TailOfNeeded(std::int64_t draws, const std::vector<TCardNeed>& needed, std::uint64_t totalWeight) {
    // Multinomial counts are negatively associated, so the answer is at most
    // the product of the cards' own chances; under the floor the double sums
    // would lose it to their cuts.
    double productBound = 1;
    for (const TCardNeed& card : needed) {
        productBound *= AtLeastBound(draws, card.Need, ShareOf(card.Weight, totalWeight));
    }
    double result = 0;
    if (productBound <= CutFloor) {
        return TinyResult(draws, needed, totalWeight, result);
    }
    if (const std::optional<double> withoutSure = TailWithoutASureCard(draws, needed, totalWeight)) {
        return *withoutSure;
    }
    const std::vector<TCardNeed> ordered = NarrowestFirst(needed, totalWeight);
    switch (ordered.size()) {
    case 1: result = BinomialAtLeast(draws, ordered[0].Need, ShareOf(ordered[0].Weight, totalWeight)); break;
    case 2: result = PairProbability(draws, ordered[0], ordered[1], totalWeight); break;
    default: result = TripleProbability(draws, std::span<const TCardNeed, 3>(ordered.data(), 3), totalWeight); break;
    }
    if (result < TinyBelow) {
        return TinyResult(draws, needed, totalWeight, result);
    }
    return std::clamp(result, 0.0, 1.0);
}

// The miss by inclusion-exclusion over the cards that fall short, when each
// card's own chance to fall short adds up to at most 1/2; none otherwise.
// Pairs fall short with at most the product of their cards' chances, so the
// miss is then at least 5/6 of that sum and the subtraction cancels little.
std::optional<double> MissFromShortfalls(std::int64_t draws, const std::vector<TCardNeed>& needed,
                                         std::uint64_t totalWeight) {
    double alone = 0;
    for (const TCardNeed& card : needed) {
        alone += BinomialAtMost(draws, card.Need - 1, ShareOf(card.Weight, totalWeight));
    }
    if (alone > 0.5) {
        return std::nullopt;
    }
    // Every part needs to be good only to a share of the miss, itself at
    // least 5/6 of alone.
    const double floor = CutShare * alone;
    double pairs = 0;
    for (std::size_t j = 0; j < needed.size(); ++j) {
        for (std::size_t k = j + 1; k < needed.size(); ++k) {
            pairs += PairShortProbability(draws, needed[j], needed[k], totalWeight, floor);
        }
    }
    const std::vector<TCardNeed> ordered = NarrowestFirst(needed, totalWeight);
    const double triple = ordered.size() == 3
        ? TripleShortProbability(draws, std::span<const TCardNeed, 3>(ordered.data(), 3), totalWeight, floor)
        : 0.0;
    return std::clamp(alone - pairs + triple, 0.0, 1.0);
}

} // namespace

THitAndMiss MultinomialHitAndMiss(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    const std::vector<TCardNeed> needed = NeededCards(cards, totalWeight);
    switch (HitSureness(draws, QuestionOf(cards, totalWeight))) {
    case TSureness::Sure: return {1, 0};
    case TSureness::Impossible: return {0, 1};
    case TSureness::Neither: break;
    }
    // Near 1 the hit is taken from the miss, which keeps its digits there;
    // where the miss is over 1/6 the hit's own sum is as good for both.
    if (const std::optional<double> miss = MissFromShortfalls(draws, needed, totalWeight)) {
        return {1 - *miss, *miss};
    }
    const double hit = TailOfNeeded(draws, needed, totalWeight);
    return {hit, 1 - hit};
}

double MultinomialTail(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    return MultinomialHitAndMiss(draws, cards, totalWeight).Hit;
}

double MultinomialMiss(std::int64_t draws, std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    return MultinomialHitAndMiss(draws, cards, totalWeight).Miss;
}

} // namespace corvanel
