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
#include "stats/model_count_law.h"
#include "stats/model_shortfall.h"
#include "stats/multinomial_tail.h"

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

using namespace model_law;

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
    // Regions of millions of splits (needs of hundreds or thousands with an
    // exchange): the table of card draws answers in its rows instead.
    constexpr double MostRegionWork = 1e7;
    const bool large = !(std::max(work.Hit, work.Miss) <= MostRegionWork);
    if (large && !cards.WithoutReplacement && cards.Exchange.Every > 0 &&
        TCardDrawShortfall::Affordable(cards, draws)) {
        if (const std::optional<double> side = TCardDrawShortfall(cards).Side(draws, miss)) {
            return *side;
        }
    }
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

std::optional<double> IdealMissProbability(const TTrialSettings& settings, const TDrawModel& model) {
    if (IsPlainPool(model)) {
        return IdealMissProbability(settings);
    }
    if (model.Kind != TDrawModelKind::Pool) {
        return MissProbability(settings, model);
    }
    if (settings.PoolSize <= 0) {
        ModelCards(settings, model); // still refuses a faulty model
        return std::nullopt;
    }
    return ModelSide(ModelCards(settings, model, true), settings.DrawsPerTrial, true);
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
