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
// the miss at each n summed from the law of the capped counts
// y_j = min(X_j, t_j), carried forward one draw at a time: a draw moves y up
// by card j, with j's share (with replacement) or its copies left over the
// cards left (without), while y_j < t_j, and leaves it where it is
// otherwise. Each step multiplies and adds positive numbers, so after n steps
// the law is good to about 2n ulp (2e-10 relative at 10^6 draws); the sum
// stops once what is left, at most the latest miss times the draws to go, is
// under 1e-17 of it.

#include "stats/model_planner.h"

#include "stats/exact_probability.h"
#include "stats/model_cards.h"
#include "stats/model_probability.h"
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
        : settings_(settings), model_(model), cards_(ModelCards(settings, model)), limit_(DrawLimit(settings, model)) {}

    const TModelCards& Cards() const { return cards_; }
    std::int32_t Limit() const { return limit_; }

    double At(std::int32_t draws) {
        if (const auto known = seen_.find(draws); known != seen_.end()) {
            return known->second;
        }
        const double value = HitProbability(WithDraws(settings_, draws), model_);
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

private:
    static TTrialSettings WithDraws(TTrialSettings settings, std::int32_t draws) {
        settings.DrawsPerTrial = draws;
        return settings;
    }

    std::optional<std::int32_t> FewestCertain() const;

    TTrialSettings settings_;
    TDrawModel model_;
    TModelCards cards_;
    std::int32_t limit_;
    std::map<std::int32_t, double> seen_;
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
    if (At(limit_) < target) {
        return std::nullopt;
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
    while (high - low > 1) {
        std::int64_t next = Split(low, high);
        bool guessed = false;
        if (recent.size() >= 2 && poorSteps < 2) {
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
    return static_cast<std::int32_t>(high);
}

// The law of the capped counts y_j = min(X_j, t_j), one draw at a time.
class TCappedLaw {
public:
    explicit TCappedLaw(const TModelCards& cards) : cards_(cards) {
        std::size_t size = 1;
        for (const TModelCard& card : cards.Needed) {
            stride_.push_back(size);
            size *= static_cast<std::size_t>(card.Need) + 1;
        }
        mass_.assign(size, 0.0);
        mass_[0] = 1;
        deficit_.resize(size);
        for (std::size_t state = 0; state < size; ++state) {
            std::int64_t deficit = 0;
            for (std::size_t j = 0; j < cards.Needed.size(); ++j) {
                deficit += cards.Needed[j].Need - Count(state, j);
            }
            deficit_[state] = deficit;
        }
    }

    // The states a law of this many needs would hold.
    static double StateCount(const TModelCards& cards) {
        double size = 1;
        for (const TModelCard& card : cards.Needed) {
            size *= static_cast<double>(card.Need) + 1;
        }
        return size;
    }

    // P(deficit > allowed) now.
    double MissMass(std::int64_t allowed) const {
        double sum = 0;
        for (std::size_t state = 0; state < mass_.size(); ++state) {
            if (deficit_[state] > allowed) {
                sum += mass_[state];
            }
        }
        return sum;
    }

    // One more draw after `drawn` draws.
    void Step(std::int64_t drawn) {
        const std::size_t count = cards_.Needed.size();
        const double left = cards_.WithoutReplacement
            ? static_cast<double>(cards_.Total - static_cast<std::uint64_t>(drawn))
            : static_cast<double>(cards_.Total);
        for (std::size_t state = mass_.size(); state-- > 0;) {
            const double mass = mass_[state];
            if (mass == 0) {
                continue;
            }
            double moving = 0;
            std::array<double, 3> toward{};
            for (std::size_t j = 0; j < count; ++j) {
                const std::int64_t y = Count(state, j);
                if (y < cards_.Needed[j].Need) {
                    const double weight = cards_.WithoutReplacement
                        ? static_cast<double>(cards_.Needed[j].Weight - static_cast<std::uint64_t>(y))
                        : static_cast<double>(cards_.Needed[j].Weight);
                    toward[j] = weight;
                    moving += weight;
                }
            }
            mass_[state] = mass * ((left - moving) / left);
            for (std::size_t j = 0; j < count; ++j) {
                if (toward[j] > 0) {
                    mass_[state + stride_[j]] += mass * (toward[j] / left);
                }
            }
        }
    }

private:
    std::int64_t Count(std::size_t state, std::size_t j) const {
        return static_cast<std::int64_t>((state / stride_[j]) % (static_cast<std::size_t>(cards_.Needed[j].Need) + 1));
    }

    const TModelCards& cards_;
    std::vector<std::size_t> stride_;
    std::vector<double> mass_;
    std::vector<std::int64_t> deficit_;
};

// ExchangesAfter for counts past the draw limit.
std::int64_t ExchangesAt(const TExchange& exchange, std::int64_t draws) {
    return exchange.Every > 0 && draws > 0 ? (draws + exchange.Progress) / exchange.Every : 0;
}

// sum over n of P(no hit after n draws) for n below `horizon`, by which a
// hit is certain.
double SumOfMisses(const TTrialSettings& settings, const TDrawModel& model, const TModelCards& cards,
                   std::int64_t horizon) {
    // The capped law's states are held in memory, so past this many each
    // count's miss is summed on its own.
    constexpr double LawStates = 1e6;
    double sum = 0, carry = 0;
    const auto add = [&](double term) {
        const double next = sum + term;
        carry += (sum - next) + term;
        sum = next;
    };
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

std::vector<THitCurvePoint> CurveOver(TModelSearch& search, const std::vector<std::int32_t>& draws) {
    std::vector<THitCurvePoint> curve;
    curve.reserve(draws.size());
    for (const std::int32_t n : draws) {
        curve.push_back({n, search.At(n), search.IdealAt(n)});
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
                                         const TModelCards& cards) {
    if (cards.NeedSum() == 0) {
        return 0.0;
    }
    if (!NeverDrawnCards(cards).empty()) {
        return std::nullopt;
    }
    if (cards.WithoutReplacement) {
        return SumOfMisses(settings, model, cards, static_cast<std::int64_t>(cards.Total));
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
    return SumOfMisses(settings, model, cards, horizon);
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
    return ModelExpectedDraws(settings, model, ModelCards(settings, model));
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
    plan.Expected = ModelExpectedDraws(settings, model, search.Cards());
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
    if (!(std::isfinite(cost) && cost >= 0 && std::isfinite(budget) && budget >= 0)) {
        throw std::invalid_argument("ComputeBudgetPlan: cost and budget must be finite and at least 0");
    }
    CheckTarget(target);
    const std::int32_t limit = DrawLimit(settings, model);
    TBudgetPlan plan;
    const double draws = cost > 0 ? std::floor(budget / cost) : static_cast<double>(limit);
    plan.BudgetDraws = static_cast<std::int32_t>(std::min(draws, static_cast<double>(limit)));
    TTrialSettings at = settings;
    at.DrawsPerTrial = plan.BudgetDraws;
    plan.ProbabilityInBudget = HitProbability(at, model);
    if (const auto fewest = FewestDrawsFor(settings, model, target)) {
        plan.TargetCost = static_cast<double>(*fewest) * cost;
    }
    if (const auto expected = ExpectedDraws(settings, model)) {
        plan.ExpectedCost = *expected * cost;
    }
    return plan;
}

} // namespace corvanel
