// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Fewest draws. As in stats/planner.cpp, a bracket (low below the target,
// high at or above it) closes to one draw, so the answer satisfies
// HitProbability(n) >= target > HitProbability(n - 1) as computed. The
// guesses are secant steps on the normal quantile of the probability, which
// is close to linear in the draws; a step that does not halve the bracket
// twice in a row gives way to bisection. A target of 1 is the first count at
// which MissImpossible holds, found by bisection on that predicate.
//
// Expected draws. Without an exchange and with replacement, stats/planner.h's
// integral over the Poissonised draw. Otherwise the wait is bounded (the
// exchange meets every need after Every * (sum of needs) - Progress draws, a
// deck runs out), and
//     E[draws] = sum over n of P(no hit after n draws),
// the miss at each n read from the law of the capped counts
// y_j = min(X_j, t_j) (stats/model_shortfall.h): with replacement from the
// table over the draws that give a needed card, for a deck carried forward
// one draw at a time. Each step multiplies and adds positive numbers, so
// after n steps the law is good to about 2n ulp (2e-10 relative at 10^6
// draws); the sum stops once what is left, at most the latest miss times the
// draws to go, is under 1e-17 of it.

#include "stats/model_planner.h"

#include "stats/exact_probability.h"
#include "stats/model_cards.h"
#include "stats/model_probability.h"
#include "stats/model_shortfall.h"
#include "stats/multinomial_tail.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace corvanel {
namespace {

constexpr double CurveTop = 0.999;

void CheckTarget(double target) {
    if (!(target > 0 && target <= 1)) {
        throw std::invalid_argument("FewestDrawsFor: the target must lie in (0, 1]");
    }
}

void CheckCurvePoints(std::size_t maxPoints) {
    if (maxPoints < 2) {
        throw std::invalid_argument("HitCurve: a curve needs room for both ends");
    }
}

// A count strictly inside (low, high): halfway, or halfway in log while the
// bracket spans more than a factor of 4.
std::int64_t Split(std::int64_t low, std::int64_t high) {
    const double bottom = static_cast<double>(std::max<std::int64_t>(low, 0) + 1);
    std::int64_t middle = low + (high - low) / 2;
    if (static_cast<double>(high) > 4 * bottom) {
        middle = static_cast<std::int64_t>(std::llround(std::sqrt(bottom * static_cast<double>(high))));
    }
    return std::clamp(middle, low + 1, high - 1);
}

// One model's exact figures at any draw count, cached: a plan asks for the
// same counts more than once.
class TModelSearch {
public:
    TModelSearch(const TTrialSettings& settings, const TDrawModel& model)
        : settings_(settings), model_(model), cards_(ModelCards(settings, model)), limit_(DrawLimit(settings, model)) {
        if (model.Kind == TDrawModelKind::Pool && settings.PoolSize > 0) {
            idealCards_ = ModelCards(settings, model, true);
        }
    }

    const TModelCards& Cards() const { return cards_; }
    // The pool's equally likely cards, when the pool has them.
    const std::optional<TModelCards>& IdealCards() const { return idealCards_; }
    bool IsPool() const { return model_.Kind == TDrawModelKind::Pool; }
    std::int32_t Limit() const { return limit_; }

    double At(std::int32_t draws) {
        if (const auto known = seen_.find(draws); known != seen_.end()) {
            return known->second;
        }
        // With an exchange the table of card draws answers a count in a few
        // rows where the count on its own walks every split of its draws;
        // without one the count on its own is quick.
        std::optional<double> hit;
        if (TCardDrawShortfall* table = Shortfall();
            table && cards_.Exchange.Every > 0 && TCardDrawShortfall::Affordable(cards_, draws)) {
            hit = table->Side(draws, false);
        }
        const double value = hit ? *hit : HitProbability(WithDraws(settings_, draws), model_);
        seen_.emplace(draws, value);
        return value;
    }

    std::optional<double> IdealAt(std::int32_t draws) {
        if (model_.Kind != TDrawModelKind::Pool) {
            return At(draws);
        }
        return IdealHitProbability(WithDraws(settings_, draws), model_);
    }

    bool Certain(std::int32_t draws) const { return MissImpossible(WithDraws(settings_, draws), model_); }

    std::optional<std::int32_t> FewestFor(double target);

    // The table of the needs left unmet by card draws, built once for the
    // models drawn with replacement; none for a deck.
    TCardDrawShortfall* Shortfall() {
        if (cards_.WithoutReplacement) {
            return nullptr;
        }
        if (!shortfall_) {
            shortfall_.emplace(cards_);
        }
        return &*shortfall_;
    }
    // The same for the pool's equally likely cards.
    TCardDrawShortfall* IdealShortfall() {
        if (!idealCards_) {
            return nullptr;
        }
        if (!idealShortfall_) {
            idealShortfall_.emplace(*idealCards_);
        }
        return &*idealShortfall_;
    }

private:
    static TTrialSettings WithDraws(TTrialSettings settings, std::int32_t draws) {
        settings.DrawsPerTrial = draws;
        return settings;
    }

    std::optional<std::int32_t> FewestCertain() const;
    std::int64_t FirstGuess() const;

    TTrialSettings settings_;
    TDrawModel model_;
    TModelCards cards_;
    std::optional<TModelCards> idealCards_;
    std::int32_t limit_;
    std::map<std::int32_t, double> seen_;
    std::optional<TCardDrawShortfall> shortfall_, idealShortfall_;
};

std::optional<std::int32_t> TModelSearch::FewestCertain() const {
    if (!Certain(limit_)) {
        return std::nullopt;
    }
    std::int64_t low = -1, high = limit_;
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (Certain(static_cast<std::int32_t>(middle)) ? high : low) = middle;
    }
    return static_cast<std::int32_t>(high);
}

double NormalQuantile(double probability) {
    return boost::math::quantile(boost::math::normal_distribution<double>(), probability);
}

std::optional<std::int32_t> TModelSearch::FewestFor(double target) {
    if (cards_.NeedSum() == 0) {
        return 0;
    }
    if (target >= 1) {
        return FewestCertain();
    }
    // No hit below n + ExchangesAfter(n) < the needs' sum; -1 stands for that.
    std::int64_t low = -1, high = limit_;
    for (const auto& [draws, value] : seen_) {
        if (value >= target) {
            high = std::min<std::int64_t>(high, draws);
        }
    }
    for (const auto& [draws, value] : seen_) {
        if (value < target && draws < high) {
            low = std::max<std::int64_t>(low, draws);
        }
    }
    const double goal = NormalQuantile(target);
    struct TPoint {
        std::int64_t Draws;
        double Quantile;
    };
    std::vector<TPoint> recent;
    int poorSteps = 0;
    bool firstGuessed = false, secondProbed = false;
    while (high - low > 1) {
        // Until a count reaches the target, doubling: far counts cost the
        // most, and the first guess is seldom far below the answer.
        std::int64_t next = high == limit_ && low > 0 ? std::min(high - 1, 2 * low) : Split(low, high);
        bool guessed = false;
        if (!firstGuessed) {
            next = std::clamp(FirstGuess(), low + 1, high - 1);
            firstGuessed = true;
        } else if (!secondProbed && recent.size() == 1) {
            // A second probe an eighth away from the first guess, for the
            // secant to start from: halving towards a bound far off would ask
            // for counts that cost far more than the answer.
            const std::int64_t step = std::max<std::int64_t>(1, recent[0].Draws / 8);
            next = std::clamp(recent[0].Draws == low ? low + step : high - step, low + 1, high - 1);
            secondProbed = true;
        } else if (recent.size() >= 2 && poorSteps < 2) {
            const TPoint& a = recent[recent.size() - 2];
            const TPoint& b = recent.back();
            const double slope = (b.Quantile - a.Quantile) / static_cast<double>(b.Draws - a.Draws);
            const double estimate = static_cast<double>(b.Draws) + (goal - b.Quantile) / slope;
            if (slope > 0 && std::isfinite(estimate)) {
                next = static_cast<std::int64_t>(
                    std::clamp(std::ceil(estimate), static_cast<double>(low + 1), static_cast<double>(high - 1)));
                guessed = true;
            }
        }
        if (!guessed) {
            poorSteps = 0;
        }
        const std::int64_t widthBefore = high - low;
        const double value = At(static_cast<std::int32_t>(next));
        (value >= target ? high : low) = next;
        if (guessed) {
            poorSteps = 2 * (high - low) > widthBefore ? poorSteps + 1 : 0;
        }
        if (value > 0 && value < 1) {
            recent.push_back({next, NormalQuantile(value)});
        }
    }
    // The limit itself is asked only here: far counts cost the most.
    if (high == limit_ && At(limit_) < target) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(high);
}

std::int64_t TModelSearch::FirstGuess() const {
    // The mean wait of the slowest card alone.
    double guess = 0;
    const double total = static_cast<double>(cards_.Total);
    for (const TModelCard& card : cards_.Needed) {
        if (card.Weight > 0) {
            const double need = static_cast<double>(card.Need), weight = static_cast<double>(card.Weight);
            guess =
                std::max(guess, cards_.WithoutReplacement ? need * (total + 1) / (weight + 1) : need * total / weight);
        }
    }
    // With an exchange, where the needs left at the mean counts are met by
    // the exchanges so far: a first probe far past the answer would make the
    // table of card draws build rows the answer never reads.
    if (const TExchange& exchange = cards_.Exchange; exchange.Every > 0 && !cards_.WithoutReplacement) {
        const auto unmetAfter = [&](double draws) {
            double unmet = 0;
            for (const TModelCard& card : cards_.Needed) {
                unmet +=
                    std::max(0.0, static_cast<double>(card.Need) - draws * static_cast<double>(card.Weight) / total);
            }
            return unmet - (draws + static_cast<double>(exchange.Progress)) / static_cast<double>(exchange.Every);
        };
        double low = 0,
               high = std::max(guess, static_cast<double>(exchange.Every) * static_cast<double>(cards_.NeedSum()));
        for (int step = 0; step < 64; ++step) {
            const double middle = (low + high) / 2;
            (unmetAfter(middle) > 0 ? low : high) = middle;
        }
        guess = high;
    }
    return static_cast<std::int64_t>(std::min(guess, static_cast<double>(limit_)));
}

// The law of the capped counts carried draw by draw costs its states at
// every draw; past this much the table over the draws that give a needed
// card (whose rows cost the same, but about one per 1/p draws) is cheaper.
bool TableIsCheaper(const TModelCards& cards, std::int64_t draws) {
    constexpr double StateSteps = 1e6;
    return TCappedLaw::StateCount(cards) * static_cast<double>(draws) > StateSteps;
}

// sum over n of P(no hit after n draws) for n below `horizon`, by which a
// hit is certain.
std::optional<double> SumOfMisses(const TTrialSettings& settings, const TDrawModel& model, const TModelCards& cards,
                                  std::int64_t horizon, TCardDrawShortfall* shortfall) {
    // The capped law's states are held in memory, so past this many each
    // count's miss is summed on its own.
    constexpr double LawStates = 1e6;
    double sum = 0, carry = 0;
    const auto add = [&](double term) {
        const double next = sum + term;
        carry += (sum - next) + term;
        sum = next;
    };
    // Past this many state steps (under a second) the law carried draw by
    // draw is not tried: no answer rather than one that takes minutes.
    constexpr double MostLawSteps = 5e8;
    if (shortfall && TableIsCheaper(cards, horizon)) {
        if (const std::optional<double> misses = shortfall->MissSum(horizon)) {
            return *misses;
        }
        if (TCappedLaw::StateCount(cards) * static_cast<double>(horizon) > MostLawSteps) {
            return std::nullopt;
        }
    }
    if (TCappedLaw::StateCount(cards) <= LawStates) {
        TCappedLaw law(cards);
        for (std::int64_t n = 0; n < horizon; ++n) {
            const double miss = law.MissMass(ExchangesAt(cards.Exchange, n));
            add(miss);
            if (miss * static_cast<double>(horizon - n) <= 1e-17 * sum) {
                break;
            }
            law.Step(n);
        }
        return sum + carry;
    }
    TTrialSettings at = settings;
    for (std::int64_t n = 0; n < std::min<std::int64_t>(horizon, DrawLimit(settings, model) + std::int64_t{1}); ++n) {
        at.DrawsPerTrial = static_cast<std::int32_t>(n);
        const double miss = MissProbability(at, model);
        add(miss);
        if (miss * static_cast<double>(horizon - n) <= 1e-17 * sum) {
            break;
        }
    }
    return sum + carry;
}

std::vector<std::int32_t> ModelCurveDraws(const TModelCards& cards, std::int32_t last, std::size_t maxPoints,
                                          TCurveSpacing spacing) {
    const TExchange& exchange = cards.Exchange;
    std::vector<std::int32_t> steps;
    if (exchange.Every > 0) {
        const std::int64_t count = (std::int64_t{last} + exchange.Progress) / exchange.Every;
        if (2 * count + 2 <= static_cast<std::int64_t>(maxPoints)) {
            for (std::int64_t e = 1; e <= count; ++e) {
                const std::int64_t at = e * exchange.Every - exchange.Progress;
                steps.push_back(static_cast<std::int32_t>(at - 1));
                steps.push_back(static_cast<std::int32_t>(at));
            }
        }
    }
    std::vector<std::int32_t> draws = CurveDrawCounts(last, maxPoints - steps.size(), spacing);
    draws.insert(draws.end(), steps.begin(), steps.end());
    std::sort(draws.begin(), draws.end());
    draws.erase(std::unique(draws.begin(), draws.end()), draws.end());
    return draws;
}

// With replacement the curve reads the table of card draws; with a deck it
// comes from one pass of the capped law over the draws. Either is a few
// hundred times faster than each count on its own, and its figures are
// HitProbability's to about 2n ulp. None where the table or the pass would
// be long.
std::optional<std::vector<double>> LawCurve(const TModelCards& cards, const std::vector<std::int32_t>& draws,
                                            TCardDrawShortfall* shortfall) {
    const std::int64_t last = draws.empty() ? 0 : draws.back();
    if (shortfall && (cards.Exchange.Every == 0 || TableIsCheaper(cards, last)) &&
        TCardDrawShortfall::Affordable(cards, last)) {
        std::vector<double> hits;
        hits.reserve(draws.size());
        for (const std::int32_t n : draws) {
            const std::optional<double> hit = shortfall->Side(n, false);
            if (!hit) {
                return std::nullopt;
            }
            hits.push_back(*hit);
        }
        return hits;
    }
    constexpr double MostStateSteps = 3e7, MostSteps = 1e6;
    if ((cards.Exchange.Every == 0 && !cards.WithoutReplacement) ||
        TCappedLaw::StateCount(cards) * static_cast<double>(last) > MostStateSteps ||
        static_cast<double>(last) > MostSteps) {
        return std::nullopt;
    }
    TCappedLaw law(cards);
    std::vector<double> hits;
    hits.reserve(draws.size());
    std::int64_t drawn = 0;
    for (const std::int32_t n : draws) {
        for (; drawn < n; ++drawn) {
            law.Step(drawn);
        }
        const std::int64_t allowed = ExchangesAt(cards.Exchange, n);
        hits.push_back(cards.NeedSum() <= allowed ? 1.0 : std::clamp(law.HitMass(allowed), 0.0, 1.0));
    }
    return hits;
}

std::vector<THitCurvePoint> CurveOver(TModelSearch& search, const std::vector<std::int32_t>& draws) {
    std::vector<THitCurvePoint> curve;
    curve.reserve(draws.size());
    const std::optional<std::vector<double>> exact = LawCurve(search.Cards(), draws, search.Shortfall());
    std::optional<std::vector<double>> ideal;
    if (exact && search.IdealCards()) {
        ideal = LawCurve(*search.IdealCards(), draws, search.IdealShortfall());
    }
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const std::int32_t n = draws[i];
        const double value = exact ? (*exact)[i] : search.At(n);
        // Chances and decks have one exact figure; a pool of no cards no ideal one.
        std::optional<double> idealValue = value;
        if (search.IdealCards()) {
            idealValue = ideal ? (*ideal)[i] : search.IdealAt(n);
        } else if (search.IsPool()) {
            idealValue.reset();
        }
        curve.push_back({n, value, idealValue});
    }
    return curve;
}

std::vector<TCard> NeverDrawnCards(const TModelCards& cards) {
    std::vector<TCard> never;
    if (cards.Exchange.Every > 0) {
        return never; // the exchange brings any card
    }
    for (const TModelCard& card : cards.Needed) {
        if (cards.WithoutReplacement ? static_cast<std::uint64_t>(card.Need) > card.Weight : card.Weight == 0) {
            never.push_back(card.Name);
        }
    }
    return never;
}

std::optional<double> ModelExpectedDraws(const TTrialSettings& settings, const TDrawModel& model,
                                         TModelSearch& search) {
    const TModelCards& cards = search.Cards();
    if (cards.NeedSum() == 0) {
        return 0.0;
    }
    if (!NeverDrawnCards(cards).empty()) {
        return std::nullopt;
    }
    if (cards.WithoutReplacement) {
        return SumOfMisses(settings, model, cards, static_cast<std::int64_t>(cards.Total), nullptr);
    }
    if (cards.Exchange.Every == 0) {
        std::array<TCardNeed, 3> weights{};
        for (std::size_t i = 0; i < cards.Needed.size(); ++i) {
            weights[i] = {cards.Needed[i].Weight, cards.Needed[i].Need};
        }
        return ExpectedDrawsForWeights(std::span(weights.data(), cards.Needed.size()), cards.Total);
    }
    // Every * needs may pass 2^63: such a wait is cut at the largest count.
    const std::int64_t every = cards.Exchange.Every;
    const std::int64_t horizon = cards.NeedSum() > std::numeric_limits<std::int64_t>::max() / every
        ? std::numeric_limits<std::int64_t>::max()
        : every * cards.NeedSum() - cards.Exchange.Progress;
    return SumOfMisses(settings, model, cards, horizon, search.Shortfall());
}

} // namespace

std::optional<std::int32_t> FewestDrawsFor(const TTrialSettings& settings, const TDrawModel& model, double target) {
    CheckTarget(target);
    if (IsPlainPool(model)) {
        return FewestDrawsFor(settings, target);
    }
    return TModelSearch(settings, model).FewestFor(target);
}

std::optional<double> ExpectedDraws(const TTrialSettings& settings, const TDrawModel& model) {
    if (IsPlainPool(model)) {
        return ExpectedDraws(settings);
    }
    TModelSearch search(settings, model);
    return ModelExpectedDraws(settings, model, search);
}

std::vector<THitCurvePoint> HitCurve(const TTrialSettings& settings, const TDrawModel& model, std::size_t maxPoints,
                                     TCurveSpacing spacing) {
    CheckCurvePoints(maxPoints);
    if (IsPlainPool(model)) {
        return HitCurve(settings, maxPoints, spacing);
    }
    TModelSearch search(settings, model);
    const std::int32_t last = search.FewestFor(CurveTop).value_or(search.Limit());
    return CurveOver(search, ModelCurveDraws(search.Cards(), last, maxPoints, spacing));
}

TDrawPlan ComputeDrawPlan(const TTrialSettings& settings, const TDrawModel& model, std::size_t curvePoints) {
    CheckCurvePoints(curvePoints);
    if (IsPlainPool(model)) {
        return ComputeDrawPlan(settings, curvePoints);
    }
    TModelSearch search(settings, model);
    TDrawPlan plan;
    plan.NeverDrawn = NeverDrawnCards(search.Cards());
    plan.Draws50 = search.FewestFor(0.5);
    plan.Draws90 = search.FewestFor(0.9);
    plan.Draws99 = search.FewestFor(0.99);
    plan.Expected = ModelExpectedDraws(settings, model, search);
    if (!plan.NeverDrawn.empty()) {
        plan.Shortfall = TPlanShortfall::CardNeverDrawn;
    } else if (!plan.Draws50 || !plan.Draws90 || !plan.Draws99) {
        plan.Shortfall = TPlanShortfall::PastDrawLimit;
    }
    const std::int32_t last = search.FewestFor(CurveTop).value_or(search.Limit());
    plan.Curve = CurveOver(search, ModelCurveDraws(search.Cards(), last, curvePoints, TCurveSpacing::Linear));
    // The window's rule (stats/planner.cpp): a log axis when the curve passes
    // 1 % within the first hundredth of its range.
    const auto rise = std::find_if(plan.Curve.begin(), plan.Curve.end(),
                                   [](const THitCurvePoint& point) { return point.Exact >= 0.01; });
    if (last >= 100 && rise != plan.Curve.end() && rise->Draws <= last / 100) {
        plan.Spacing = TCurveSpacing::Logarithmic;
        plan.Curve = CurveOver(search, ModelCurveDraws(search.Cards(), last, curvePoints, TCurveSpacing::Logarithmic));
    }
    return plan;
}

TBudgetPlan ComputeBudgetPlan(const TTrialSettings& settings, const TDrawModel& model, double cost, double budget,
                              double target) {
    return *ComputeTargetPlan(settings, model, target, std::pair{cost, budget}).Budget;
}

TTargetPlan ComputeTargetPlan(const TTrialSettings& settings, const TDrawModel& model, double target,
                              std::optional<std::pair<double, double>> costAndBudget) {
    if (costAndBudget) {
        const auto [cost, budget] = *costAndBudget;
        if (!(std::isfinite(cost) && cost >= 0 && std::isfinite(budget) && budget >= 0)) {
            throw std::invalid_argument("ComputeBudgetPlan: cost and budget must be finite and at least 0");
        }
    }
    CheckTarget(target);
    const bool plain = IsPlainPool(model);
    std::optional<TModelSearch> search;
    if (!plain) {
        search.emplace(settings, model);
    }
    const auto probabilityAt = [&](std::int32_t draws) {
        TTrialSettings at = settings;
        at.DrawsPerTrial = draws;
        return plain ? HitProbability(at) : search->At(draws);
    };
    TTargetPlan plan;
    plan.Draws = plain ? FewestDrawsFor(settings, target) : search->FewestFor(target);
    if (plan.Draws) {
        plan.Probability = probabilityAt(*plan.Draws);
        if (*plan.Draws > 0) {
            plan.ProbabilityBefore = probabilityAt(*plan.Draws - 1);
        }
    }
    plan.Expected = plain ? ExpectedDraws(settings) : ModelExpectedDraws(settings, model, *search);
    if (costAndBudget) {
        const auto [cost, budget] = *costAndBudget;
        const std::int32_t limit = DrawLimit(settings, model);
        TBudgetPlan& spend = plan.Budget.emplace();
        const double draws = cost > 0 ? std::floor(budget / cost) : static_cast<double>(limit);
        spend.BudgetDraws = static_cast<std::int32_t>(std::min(draws, static_cast<double>(limit)));
        spend.ProbabilityInBudget = probabilityAt(spend.BudgetDraws);
        if (plan.Draws) {
            spend.TargetCost = static_cast<double>(*plan.Draws) * cost;
        }
        if (plan.Expected) {
            spend.ExpectedCost = *plan.Expected * cost;
        }
    }
    return plan;
}

} // namespace corvanel
