// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Method. Write y_j = min(X_j, t_j) for the count X_j of needed card j and
// its need t_j; a trial is a hit when the deficit sum_j (t_j - y_j) is at most
// the exchanges E (0 without one). Split the outcomes by the set U of cards
// left short (X_j < t_j): their counts are exact, the others only at least
// their needs, so
//     P(hit) = sum over U, over x_U < t_U with sum (t_j - x_j) <= E, of
//              P(X_U = x_U) * P(X_V >= t_V | X_U = x_U),  V the other cards,
// and P(miss) is the same sum over the deficits above E (U not empty). Every
// term is a product of positive factors, so neither side loses digits to a
// subtraction and 1 - P keeps its own digits near P = 1.
//
// With replacement, P(X_U = x_U) is a chain of binomial terms (each card's
// share taken among the outcomes not yet fixed) and the last factor is the
// multinomial tail of stats/multinomial_tail.h. Without replacement both are
// hypergeometric: a chain of hypergeometric terms, and the tail summed over
// the first card's count with the others' tail inside, the last card's from
// Boost's complement cdf.
//
// Cuts. A loop over one card's count stops once what is left of it is at
// most 1e-17 of the sum so far (the inner factor is at most 1, so the card's
// own cdf bounds the rest), or under 1e-305 absolute. Counts further than
// 40 standard deviations and 40 from the mean are skipped when Boost's cdf
// says they hold under 1e-305.
//
// Error bound: Boost's binomial and hypergeometric pdf and cdf are good to a
// few dozen ulp; a term multiplies at most four of them; every sum is of
// positive terms; the cuts cost at most 1e-17 relative each, and there are
// at most a few thousand of them. With the multinomial tail's own 1e-11,
// below 1e-10 relative, and under 1e-300 absolute near the bottom of the
// double range.

#include "stats/model_probability.h"

#include "stats/exact_probability.h"
#include "stats/model_cards.h"
#include "stats/multinomial_tail.h"

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/hypergeometric.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

namespace corvanel {
namespace {

namespace bm = boost::math;

constexpr double CutShare = 1e-17;
constexpr double CutFloor = 1e-305;
constexpr double Infinity = std::numeric_limits<double>::infinity();
// A term walked by its ratio is taken afresh from Boost this often, and
// whenever it is under the normal range, so rounding cannot build up.
constexpr int AnchorSteps = 64;
constexpr double Tiny = 1e-290;

// A running sum of positive terms, compensated.
class TSum {
public:
    void Add(double term) {
        const double next = sum_ + term;
        carry_ += std::abs(sum_) >= std::abs(term) ? (sum_ - next) + term : (term - next) + sum_;
        sum_ = next;
    }
    double Value() const { return sum_ + carry_; }

private:
    double sum_ = 0, carry_ = 0;
};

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

double DeckMissOfAll(std::span<const TModelCard> cards, std::uint64_t total, std::int64_t draws);

// Every need at least 5 standard deviations under its card's mean: the miss
// is then under 1e-6, and 1 minus it is good to its last digits. Summing the
// miss walks only the near side of each short count, where the hit's nested
// sum would walk every count of every card.
bool LikelyAllMet(std::span<const TModelCard> cards, std::uint64_t total, std::int64_t draws) {
    for (const TModelCard& card : cards) {
        const TCountLaw law(true, total, card.Weight, draws);
        if (static_cast<double>(card.Need) > law.Mean() - 5 * law.Spread()) {
            return false;
        }
    }
    return true;
}

// P(every card of `cards` reaches its need) in `draws` draws out of `total`.
double AllMet(const TModelCards& model, std::span<const TModelCard> cards, std::uint64_t total, std::int64_t draws) {
    if (cards.empty()) {
        return 1;
    }
    std::int64_t needs = 0;
    for (const TModelCard& card : cards) {
        needs += card.Need;
    }
    if (needs > draws || total == 0) {
        return 0;
    }
    if (!model.WithoutReplacement) {
        std::array<TCardNeed, 3> tail{};
        for (std::size_t i = 0; i < cards.size(); ++i) {
            tail[i] = {cards[i].Weight, cards[i].Need};
        }
        return MultinomialTail(draws, std::span(tail.data(), cards.size()), total);
    }
    const TModelCard& first = cards.front();
    const TCountLaw law(true, total, first.Weight, draws);
    if (cards.size() == 1) {
        return law.AtLeast(first.Need);
    }
    if (LikelyAllMet(cards, total, draws)) {
        return 1 - DeckMissOfAll(cards, total, draws);
    }
    TSum sum;
    const std::int64_t top = std::min(law.High(), law.LikelyHigh());
    // With two cards the second's tail starts each time from a term that
    // differs from the last one's by one draw: walked, not asked of Boost.
    const TModelCard& second = cards[1];
    const std::uint64_t others = total - first.Weight;
    std::int64_t startAt = -1;
    double startPmf = -1;
    int sinceAnchor = 0;
    double p = 0;
    for (std::int64_t x = std::max({first.Need, law.Low(), law.LikelyLow()}), steps = 0; x <= top; ++x, ++steps) {
        p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(x) : p * law.Ratio(x - 1);
        if (p <= 0) {
        } else if (cards.size() > 2) {
            sum.Add(p * AllMet(model, cards.subspan(1), others, draws - x));
        } else {
            const TCountLaw next(true, others, second.Weight, draws - x);
            const std::int64_t start = next.AtLeastStart(second.Need);
            if (start >= 0) {
                const TCountLaw before(true, others, second.Weight, draws - x + 1);
                const bool walk = start == startAt && startPmf >= Tiny && ++sinceAnchor < AnchorSteps;
                startPmf = walk ? before.PmfWithOneDrawFewer(start, startPmf) : -1;
                if (startPmf < 0) {
                    startPmf = next.Pmf(start);
                    sinceAnchor = 0;
                }
            }
            startAt = start;
            sum.Add(p * next.AtLeast(second.Need, start >= 0 ? startPmf : -1));
        }
        const double rest = law.AboveBound(x, p);
        if (rest <= CutShare * sum.Value() || rest < CutFloor) {
            break;
        }
    }
    return sum.Value();
}

// Sums P(X_U = x_U, X_V >= t_V) over the short set U given by `shortMask`
// and the counts x_U whose deficit lies on the asked side of the exchanges.
class TRegionSum {
public:
    TRegionSum(const TModelCards& model, std::int64_t exchanges, bool miss)
        : model_(model), exchanges_(exchanges), miss_(miss) {}

    void AddShortSet(unsigned shortMask, std::int64_t draws) {
        short_.clear();
        met_.clear();
        for (std::size_t i = 0; i < model_.Needed.size(); ++i) {
            ((shortMask >> i) & 1u ? short_ : met_).push_back(model_.Needed[i]);
        }
        Walk(0, model_.Total, draws, 0, 1.0);
    }

    double Value() const { return sum_.Value(); }

private:
    void Walk(std::size_t level, std::uint64_t total, std::int64_t draws, std::int64_t deficit, double weight) {
        if (level == short_.size()) {
            if (miss_ ? deficit > exchanges_ : deficit <= exchanges_) {
                sum_.Add(weight * AllMet(model_, met_, total, draws));
            }
            return;
        }
        const TModelCard& card = short_[level];
        const TCountLaw law(model_.WithoutReplacement, total, card.Weight, draws);
        const bool last = level + 1 == short_.size();
        // The deficit card j adds is t_j - x_j >= 1.
        std::int64_t top = std::min(card.Need - 1, law.High());
        std::int64_t bottom = law.Low();
        if (!miss_) {
            bottom = std::max(bottom, card.Need - (exchanges_ - deficit));
        } else if (last) {
            top = std::min(top, card.Need - 1 - (exchanges_ - deficit));
        }
        top = std::min(top, law.LikelyHigh());
        bottom = std::max(bottom, law.LikelyLow());
        double p = 0;
        for (std::int64_t x = top, steps = 0; x >= bottom; --x, ++steps) {
            p = steps % AnchorSteps == 0 || p < Tiny ? law.Pmf(x) : p / law.Ratio(x);
            if (p > 0) {
                Walk(level + 1, total - card.Weight, draws - x, deficit + card.Need - x, weight * p);
            }
            const double rest = weight * law.BelowBound(x, p);
            if (rest <= CutShare * sum_.Value() || rest < CutFloor) {
                break;
            }
        }
    }

    const TModelCards& model_;
    std::int64_t exchanges_;
    bool miss_;
    std::vector<TModelCard> short_, met_;
    TSum sum_;
};

// The deck's P(some card of `cards` short of its need), over the short sets.
double DeckMissOfAll(std::span<const TModelCard> cards, std::uint64_t total, std::int64_t draws) {
    TModelCards part;
    part.WithoutReplacement = true;
    part.Total = total;
    part.Needed.assign(cards.begin(), cards.end());
    TRegionSum miss(part, 0, true);
    for (unsigned mask = 1; mask < (1u << cards.size()); ++mask) {
        miss.AddShortSet(mask, draws);
    }
    return miss.Value();
}

// The exchanges a trial of `draws` draws brings: 0 without an exchange, so
// a deficit of 0 is then the only hit.
std::int64_t Allowance(const TModelCards& cards, std::int32_t draws) {
    return ExchangesAfter(cards.Exchange, draws);
}

double RegionProbability(const TModelCards& cards, std::int32_t draws, bool miss) {
    const std::int64_t exchanges = Allowance(cards, draws);
    const unsigned sets = 1u << cards.Needed.size();
    TRegionSum sum(cards, exchanges, miss);
    for (unsigned mask = 0; mask < sets; ++mask) {
        const auto shortCards = static_cast<std::int64_t>(std::popcount(mask));
        if (miss ? mask == 0 : shortCards > exchanges) {
            continue;
        }
        sum.AddShortSet(mask, draws);
    }
    return std::clamp(sum.Value(), 0.0, 1.0);
}

// How many deficit vectors of the short cards (1 <= d_j <= t_j) add up to
// at most `allowed`; -1 past a million steps of counting.
double HitDeficitCount(std::span<const std::int64_t> needs, std::int64_t allowed) {
    if (allowed < static_cast<std::int64_t>(needs.size())) {
        return 0;
    }
    if (needs.size() == 1) {
        return static_cast<double>(std::min(needs[0], allowed));
    }
    const std::int64_t top = std::min(needs[0], allowed);
    if (top > 1000) {
        return -1;
    }
    double count = 0;
    for (std::int64_t d = 1; d <= top; ++d) {
        const double rest = HitDeficitCount(needs.subspan(1), allowed - d);
        if (rest < 0) {
            return -1;
        }
        count += rest;
    }
    return count;
}

// The rough work of each side's sum: its terms, each weighed by the cards
// left to the multinomial or hypergeometric tail, the dearest factor.
struct TRegionWork {
    double Hit = 0, Miss = 0;
};

TRegionWork RegionWork(const TModelCards& cards, std::int64_t exchanges) {
    constexpr std::array<double, 4> TailWork{1, 4, 40, 150};
    const std::size_t count = cards.Needed.size();
    TRegionWork work;
    work.Hit = TailWork[count];
    for (unsigned mask = 1; mask < (1u << count); ++mask) {
        std::vector<std::int64_t> needs;
        double all = 1;
        for (std::size_t j = 0; j < count; ++j) {
            if ((mask >> j) & 1u) {
                needs.push_back(cards.Needed[j].Need);
                all *= static_cast<double>(cards.Needed[j].Need);
            }
        }
        const double hits = HitDeficitCount(needs, exchanges);
        if (hits < 0) {
            return {0, Infinity};
        }
        const double tail = TailWork[count - needs.size()];
        work.Hit += hits * tail;
        work.Miss += (all - hits) * tail;
    }
    return work;
}

// Each side summed on its own keeps its digits. Where the other side is
// cheaper and at most 0.9, 1 minus it is good to 9 times its relative error.
double ModelSide(const TModelCards& cards, std::int32_t draws, bool miss) {
    if (cards.NeedSum() <= Allowance(cards, draws)) {
        return miss ? 0 : 1;
    }
    const TRegionWork work = RegionWork(cards, Allowance(cards, draws));
    if (miss ? work.Hit < work.Miss : work.Miss < work.Hit) {
        const double other = RegionProbability(cards, draws, !miss);
        if (other <= 0.9) {
            return 1 - other;
        }
    }
    return RegionProbability(cards, draws, miss);
}

double ModelHit(const TModelCards& cards, std::int32_t draws) {
    return ModelSide(cards, draws, false);
}

} // namespace

double HitProbability(const TTrialSettings& settings, const TDrawModel& model) {
    if (IsPlainPool(model)) {
        return HitProbability(settings);
    }
    const TModelCards cards = ModelCards(settings, model);
    if (CheckModel(model, settings) != TModelProblem::None) {
        throw std::invalid_argument("the draw model does not fit these settings");
    }
    return ModelHit(cards, settings.DrawsPerTrial);
}

std::optional<double> IdealHitProbability(const TTrialSettings& settings, const TDrawModel& model) {
    if (IsPlainPool(model)) {
        return IdealHitProbability(settings);
    }
    if (model.Kind != TDrawModelKind::Pool) {
        return HitProbability(settings, model);
    }
    if (settings.PoolSize <= 0) {
        ModelCards(settings, model); // still refuses a faulty model
        return std::nullopt;
    }
    return ModelHit(ModelCards(settings, model, true), settings.DrawsPerTrial);
}

double MissProbability(const TTrialSettings& settings, const TDrawModel& model) {
    const TModelCards cards = ModelCards(settings, model);
    if (CheckModel(model, settings) != TModelProblem::None) {
        throw std::invalid_argument("the draw model does not fit these settings");
    }
    return ModelSide(cards, settings.DrawsPerTrial, true);
}

bool MissImpossible(const TTrialSettings& settings, const TDrawModel& model) {
    const TModelCards cards = ModelCards(settings, model);
    const std::int64_t draws = std::max(settings.DrawsPerTrial, 0);
    const std::int64_t allowance = Allowance(cards, settings.DrawsPerTrial);
    // The fewest counts toward the needs that any outcome gives, min of
    // sum_j min(X_j, t_j): its terms are concave in X_j, so the least lies
    // on a corner, where every card but one holds none or all it can.
    std::int64_t least = 0;
    if (!cards.WithoutReplacement) {
        if (cards.FreeWeight() == 0) {
            least = draws;
            for (const TModelCard& card : cards.Needed) {
                if (card.Weight > 0) {
                    least = std::min(least, card.Need);
                }
            }
        }
    } else {
        for (const TModelCard& card : cards.Needed) {
            if (static_cast<std::uint64_t>(card.Need) > card.Weight) {
                return false;
            }
        }
        const std::int64_t left = draws - static_cast<std::int64_t>(cards.FreeWeight());
        least = left > 0 ? cards.NeedSum() : 0;
        const std::size_t count = cards.Needed.size();
        for (unsigned full = 0; left > 0 && full < (1u << count); ++full) {
            std::int64_t rest = left, counted = 0;
            for (std::size_t i = 0; i < count; ++i) {
                if ((full >> i) & 1u) {
                    rest -= static_cast<std::int64_t>(cards.Needed[i].Weight);
                    counted += cards.Needed[i].Need;
                }
            }
            if (rest < 0) {
                continue;
            }
            if (rest == 0) {
                least = std::min(least, counted);
            }
            for (std::size_t i = 0; rest > 0 && i < count; ++i) {
                if (!((full >> i) & 1u) && static_cast<std::int64_t>(cards.Needed[i].Weight) >= rest) {
                    least = std::min(least, counted + std::min(rest, cards.Needed[i].Need));
                }
            }
        }
    }
    return cards.NeedSum() - least <= allowance;
}

} // namespace corvanel
