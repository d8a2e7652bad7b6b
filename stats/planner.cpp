// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
// Both answers lean on the Poissonised draw: let the draws arrive as a
// Poisson process of rate 1. Card i then comes up as an independent Poisson
// process of rate p_i, so its a_i-th arrival T_i is Gamma(a_i, rate p_i) and
//     M(t) = P(every need met by time t) = prod_i P(a_i, p_i t)
// with P the regularized lower incomplete gamma function.
//
// Expected draws. The time at which the needs are met is the arrival time of
// the draw that meets them, whose mean is the mean draw count (Wald), so
//     E[draws] = E[max_i T_i] = integral over t of 1 - M(t).
// One card gives a / p exactly. Otherwise the integral runs over segments
// cut at each card's mean and at multiples of its spread s_i = sqrt(a_i) / p_i,
// each by adaptive Gauss-Kronrod. Below the largest m_i - 40 s_i the
// integrand is 1 to far under an ulp (a gamma lower tail that deep is under
// e^-800), so that stretch counts in whole; past the last cut, m_i + 45 s_i,
// what is left is at most sum_i a_i Q(a_i + 1, a_i + 45 sqrt(a_i)) / p_i, under
// 2e-18 of the answer. The integrand is formed as -expm1(sum_i log P_i), each
// log P_i as log1p(-Q_i) once Q_i < 1/2, so a tiny 1 - M keeps its digits:
// it is good to about 1e-13 relative wherever it is over e^-50, so the
// integral is too. Each piece's Gauss-Kronrod error estimate is held under
// its share of 1e-14 of the latest mean (at most the answer), about 30 pieces.
//
// Fewest draws. HitProbability(n) is searched within a bracket, lo below the
// target and hi at or above it, until hi = lo + 1, so the answer satisfies
// HitProbability(n) >= target > HitProbability(n - 1) as it is computed,
// whatever the guesses were. The guesses come from M: a point with value v
// maps to the model time tau(v) = M^-1(v), which is close to linear in n
// (a shift and a scale away from the exact curve), so secant steps in tau
// land within a draw after two or three exact evaluations. A step that does
// not halve the bracket twice in a row gives way to bisection. A target above
// 1/2 is held against the miss (MultinomialHitAndMiss), which keeps its
// relative accuracy near 1, so a target of 1 - 1e-15 gets its true count; a
// target of 1 is reached only where a miss cannot happen (SureFromDraws).

#include "stats/planner.h"

#include "core/card_needs.h"
#include "stats/exact_probability.h"
#include "stats/multinomial_tail.h"

#include <boost/math/quadrature/gauss_kronrod.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/math/special_functions/log1p.hpp>
#include <boost/math/tools/roots.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <span>
#include <stdexcept>
#include <utility>

namespace corvanel {
namespace {

namespace bm = boost::math;

constexpr double GeneratorValues = GeneratorValueCount;
constexpr std::int64_t DrawLimit = std::numeric_limits<std::int32_t>::max();
constexpr double Infinity = std::numeric_limits<double>::infinity();

// A needed card as the Poissonised draw sees it.
struct TGammaCard {
    double Need;  // a_i
    double Share; // p_i
};

// Needs from here up take Temme's uniform expansion instead of Boost's
// gamma_q, which for a need this large and x above it sums an asymptotic
// series of about sqrt(a) terms (a millisecond at a = 10^9).
constexpr double LargeNeed = 1e4;

double EvaluatePolynomial(std::span<const double> coefficients, double x) {
    double sum = 0;
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) {
        sum = sum * x + *c;
    }
    return sum;
}

// log P(a, x) for a >= LargeNeed, by the uniform expansion
//     Q(a, x) = erfc(eta sqrt(a / 2)) / 2 + R,  P(a, x) = erfc(-eta sqrt(a / 2)) / 2 - R,
//     R = exp(-a eta^2 / 2) / sqrt(2 pi a) * (c0(eta) + c1(eta) / a + c2(eta) / a^2),
// eta^2 / 2 = lambda - 1 - ln(lambda), lambda = x / a, eta of the sign of
// lambda - 1. The c_k are taken as their Taylor series in eta. Past
// |eta| = 1 the smaller tail is under exp(-a / 2), so the answer is 0 or
// the log of an underflowed value. What is left out, c3 / a^3 and the
// series' remainders, is under 3e-15 of R while the smaller tail is over
// e^-50 (|eta| <= 0.1), and under 1e-12 of it down to the double range's
// end; rounding in a eta^2 / 2 adds at most 2e-14 and 3e-13 there.
double LogAtLeastLarge(double a, double x) {
    static constexpr std::array<double, 11> C0{-1.0 / 3,
                                               1.0 / 12,
                                               -2.0 / 135,
                                               1.0 / 864,
                                               1.0 / 2835,
                                               -139.0 / 777600,
                                               1.0 / 25515,
                                               -571.0 / 261273600,
                                               -281.0 / 151559100,
                                               163879.0 / 197522841600,
                                               -5221.0 / 29554024500};
    static constexpr std::array<double, 9> C1{-1.0 / 540,          -1.0 / 288,           1.0 / 378,
                                              -77.0 / 77760,       1.0 / 4860,           -1.0 / 2488320,
                                              -2743.0 / 151559100, 41969.0 / 5486745600, -11.0 / 6823440};
    static constexpr std::array<double, 7> C2{25.0 / 6048,        -139.0 / 51840,     1.0 / 1296,        1.0 / 497664,
                                              -6199.0 / 57736800, 5531.0 / 104509440, -1219.0 / 95528160};
    const double mu = (x - a) / a;
    if (mu <= -0.5) {
        return -Infinity; // P(a, x) < exp(-0.19 a) here: under the double range
    }
    const double eta = std::copysign(std::sqrt(-2 * bm::log1pmx(mu)), mu);
    if (eta > 1) {
        return 0;
    }
    if (eta < -1) {
        return -Infinity;
    }
    const double r = std::exp(-a * eta * eta / 2) / std::sqrt(2 * std::numbers::pi * a) *
        (EvaluatePolynomial(C0, eta) + EvaluatePolynomial(C1, eta) / a + EvaluatePolynomial(C2, eta) / (a * a));
    const double z = eta * std::sqrt(a / 2);
    if (eta >= 0) {
        return std::log1p(-(std::erfc(z) / 2 + r));
    }
    return std::log(std::erfc(-z) / 2 - r);
}

// log P(a, x), P(Poisson(x) >= a), from the smaller side so that values
// near 1 keep their digits.
double LogAtLeast(double a, double x) {
    if (!(x > 0)) {
        return -Infinity;
    }
    if (a >= LargeNeed) {
        return LogAtLeastLarge(a, x);
    }
    const double q = bm::gamma_q(a, x);
    return q < 0.5 ? std::log1p(-q) : std::log(bm::gamma_p(a, x));
}

// log M(t).
double LogAllMet(std::span<const TGammaCard> cards, double t) {
    double sum = 0;
    for (const TGammaCard& card : cards) {
        sum += LogAtLeast(card.Need, card.Share * t);
    }
    return sum;
}

// The model time at which log M reaches logLevel (< 0): bracketed by steps
// that double out from the latest card's mean, then solved by TOMS 748.
std::optional<double> ModelTime(std::span<const TGammaCard> cards, double logLevel) {
    if (!(logLevel < 0) || cards.empty()) {
        return std::nullopt;
    }
    auto excess = [&](double t) {
        return std::max(LogAllMet(cards, t), -std::numeric_limits<double>::max()) - logLevel;
    };
    double mean = 0, step = 0;
    for (const TGammaCard& card : cards) {
        mean = std::max(mean, card.Need / card.Share);
        step = std::max(step, std::sqrt(card.Need) / card.Share);
    }
    double low = mean, high = mean;
    double lowExcess = excess(mean), highExcess = lowExcess;
    for (int i = 0; i < 2100 && !(lowExcess < 0); ++i, step *= 2) {
        high = low;
        highExcess = lowExcess;
        low = std::max(low - step, low / 2);
        lowExcess = excess(low);
    }
    for (int i = 0; i < 100 && !(highExcess > 0); ++i, step *= 2) {
        low = high;
        lowExcess = highExcess;
        high += step;
        highExcess = excess(high);
    }
    if (!(lowExcess < 0) || !(highExcess >= 0)) {
        return std::nullopt;
    }
    if (highExcess == 0) {
        return high;
    }
    try {
        std::uintmax_t iterations = 100;
        const auto [left, right] = bm::tools::toms748_solve(excess, low, high, lowExcess, highExcess,
                                                            bm::tools::eps_tolerance<double>(42), iterations);
        return (left + right) / 2;
    } catch (const std::exception&) {
        // Only far outside the range a search needs; it then bisects.
        return std::nullopt;
    }
}

// The settings' cards as HitProbability weighs them, with its own values at
// any draw count, cached: a plan asks for the same counts more than once.
class THitSearch {
public:
    explicit THitSearch(const TTrialSettings& settings) : question_(CardQuestion(settings)) {
        const std::array<TCard, 3> names{TCard::A, TCard::B, TCard::C};
        const std::array<bool, 3> never = NeverDrawnCards(question_);
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            cards_[i] = {question_.Weights[i], question_.Needs[i]};
            if (cards_[i].Need <= 0) {
                continue;
            }
            needSum_ += cards_[i].Need;
            if (never[i]) {
                neverDrawn_.push_back(names[i]);
            } else {
                model_.push_back(
                    {static_cast<double>(cards_[i].Need), static_cast<double>(cards_[i].Weight) / GeneratorValues});
            }
        }
    }

    const std::vector<TCard>& NeverDrawn() const { return neverDrawn_; }
    bool NothingNeeded() const { return needSum_ == 0; }

    // HitProbability with DrawsPerTrial = draws: the same call it makes.
    double At(std::int64_t draws) { return Known(draws).Hit; }

    std::optional<std::int32_t> FewestFor(double target);

    std::optional<std::int64_t> SureFrom() const { return SureFromDraws(question_); }

private:
    struct TModelPoint {
        std::int64_t Draws;
        double Time;
    };

    using TKnown = THitAndMiss;

    TKnown& Known(std::int64_t draws) {
        auto known = seen_.find(draws);
        if (known == seen_.end()) {
            known = seen_.emplace(draws, MultinomialHitAndMiss(draws, cards_, GeneratorValueCount)).first;
        }
        return known->second;
    }

    double Miss(std::int64_t draws) { return Known(draws).Miss; }

    // Above 1/2 the target's complement is exact in a double, and the miss
    // has the digits to be held against it.
    bool Reaches(std::int64_t draws, double target) {
        return target > 0.5 ? Miss(draws) <= 1 - target : At(draws) >= target;
    }

    // The model time of a known value: log of the hit from the miss where
    // that keeps more digits.
    std::optional<double> TimeAt(std::int64_t draws) const {
        const auto known = seen_.find(draws);
        if (known == seen_.end()) {
            return std::nullopt;
        }
        const TKnown& value = known->second;
        if (value.Miss < 0.5) {
            if (!(value.Miss > 0)) {
                return std::nullopt;
            }
            return ModelTime(model_, std::log1p(-value.Miss));
        }
        if (!(value.Hit > 0 && value.Hit < 1)) {
            return std::nullopt;
        }
        return ModelTime(model_, std::log(value.Hit));
    }

    TCardQuestion question_;
    std::array<TCardNeed, 3> cards_{};
    std::vector<TGammaCard> model_;
    std::vector<TCard> neverDrawn_;
    std::int64_t needSum_ = 0;
    std::map<std::int64_t, TKnown> seen_;
};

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

std::optional<std::int32_t> THitSearch::FewestFor(double target) {
    if (NothingNeeded()) {
        return 0;
    }
    if (!neverDrawn_.empty() || needSum_ > DrawLimit) {
        return std::nullopt;
    }
    if (target >= 1) {
        // Only a miss that cannot happen reaches 1: a computed miss of 0 may
        // be one under the double range.
        const std::optional<std::int64_t> sure = SureFromDraws(question_);
        if (!sure || *sure > DrawLimit) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(*sure);
    }
    // HitProbability is 0 below the needs' sum; DrawLimit + 1 stands for
    // "past the limit" and is never evaluated.
    std::int64_t low = needSum_ - 1, high = DrawLimit + 1;
    for (const auto& [draws, value] : seen_) {
        if (draws < high && Reaches(draws, target)) {
            high = draws;
        }
    }
    for (const auto& [draws, value] : seen_) {
        if (draws < high) {
            low = std::max(low, draws);
        }
    }
    const std::optional<double> goal = ModelTime(model_, target > 0.5 ? std::log1p(-(1 - target)) : std::log(target));
    std::vector<TModelPoint> recent;
    for (const std::int64_t end : {low, high}) {
        if (const auto time = TimeAt(end)) {
            recent.push_back({end, *time});
        }
    }
    int poorSteps = 0;
    while (high - low > 1) {
        std::optional<double> estimate;
        if (goal && poorSteps < 2) {
            if (recent.size() >= 2) {
                const TModelPoint& a = recent[recent.size() - 2];
                const TModelPoint& b = recent.back();
                const double slope = (b.Time - a.Time) / static_cast<double>(b.Draws - a.Draws);
                estimate = slope > 0 ? static_cast<double>(b.Draws) + (*goal - b.Time) / slope
                                     : static_cast<double>(b.Draws) + (*goal - b.Time);
            } else if (recent.size() == 1) {
                estimate = static_cast<double>(recent[0].Draws) + (*goal - recent[0].Time);
            } else {
                estimate = *goal;
            }
        }
        std::int64_t next = 0;
        if (estimate && std::isfinite(*estimate)) {
            // The answer is the first count at or past the crossing.
            const double clamped =
                std::clamp(std::ceil(*estimate), static_cast<double>(low + 1), static_cast<double>(high - 1));
            next = static_cast<std::int64_t>(clamped);
        } else {
            next = Split(low, high);
            poorSteps = 0;
            estimate.reset();
        }
        const std::int64_t widthBefore = high - low;
        (Reaches(next, target) ? high : low) = next;
        if (estimate) {
            poorSteps = 2 * (high - low) > widthBefore ? poorSteps + 1 : 0;
        }
        if (goal) {
            if (const auto time = TimeAt(next)) {
                recent.push_back({next, *time});
            }
        }
    }
    if (high > DrawLimit) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(high);
}

void CheckTarget(double target) {
    if (!(target > 0 && target <= 1)) {
        throw std::invalid_argument("FewestDrawsFor: the target must lie in (0, 1]");
    }
}

// The integral of f over [a, b] to within absTolerance, by Gauss-Kronrod
// pieces halved where the Gauss and Kronrod sums disagree. (Boost's own
// adaptive driver weighs a piece's error before scaling it to the piece's
// width, so it misjudges pieces much narrower or wider than 2.)
template <class F>
double Integrate(F f, double a, double b, double absTolerance, int depth) {
    const double middle = (a + b) / 2, half = (b - a) / 2;
    double error = 0;
    const double unit = bm::quadrature::gauss_kronrod<double, 31>::integrate(
        [&](double u) { return f(middle + half * u); }, -1.0, 1.0, 0, 0.0, &error);
    if (depth == 0 || error * half <= absTolerance) {
        return unit * half;
    }
    return Integrate(f, a, middle, absTolerance / 2, depth - 1) + Integrate(f, middle, b, absTolerance / 2, depth - 1);
}

// The integral of 1 - M(t) over t >= 0, for two or three cards.
double MeanOfLatest(std::span<const TGammaCard> cards) {
    auto unmet = [&](double t) { return -std::expm1(LogAllMet(cards, t)); };
    double start = 0, latestMean = 0;
    for (const TGammaCard& card : cards) {
        start = std::max(start, (card.Need - 40 * std::sqrt(card.Need)) / card.Share);
        latestMean = std::max(latestMean, card.Need / card.Share);
    }
    std::vector<double> cuts{start};
    constexpr std::array<double, 10> Spreads{-40, -10, -4, -1.5, 0, 1.5, 4, 10, 25, 45};
    for (const TGammaCard& card : cards) {
        for (const double k : Spreads) {
            const double cut = (card.Need + k * std::sqrt(card.Need)) / card.Share;
            if (cut > start) {
                cuts.push_back(cut);
            }
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // The answer is at least the latest mean: each piece may be off by this
    // share of it.
    const double tolerance = 1e-14 * latestMean;
    double sum = start, carry = 0;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double part = Integrate(unmet, cuts[i], cuts[i + 1], tolerance, 10);
        const double next = sum + part;
        carry += (sum - next) + part;
        sum = next;
    }
    return sum + carry;
}

// Every count up to last when there are at most maxPoints of them, else
// maxPoints counts from 0 to last spread as asked, strictly rising.
std::vector<std::int32_t> CurveDraws(std::int32_t last, std::size_t maxPoints, TCurveSpacing spacing) {
    std::vector<std::int32_t> draws;
    const std::int64_t count = static_cast<std::int64_t>(last) + 1;
    if (static_cast<std::uint64_t>(count) <= maxPoints) {
        draws.resize(static_cast<std::size_t>(count));
        for (std::int32_t n = 0; n <= last; ++n) {
            draws[static_cast<std::size_t>(n)] = n;
        }
        return draws;
    }
    // Here maxPoints < count <= 2^31, so the products below stay in range.
    const std::int64_t steps = static_cast<std::int64_t>(maxPoints) - 1;
    draws.resize(maxPoints);
    if (spacing == TCurveSpacing::Linear || steps == 1) {
        for (std::int64_t k = 0; k <= steps; ++k) {
            draws[static_cast<std::size_t>(k)] = static_cast<std::int32_t>((2 * k * last + steps) / (2 * steps));
        }
        return draws;
    }
    // 0, then 1 to last evenly in log; nudged apart where rounding meets.
    const double logLast = std::log(static_cast<double>(last));
    std::vector<std::int64_t> spread(maxPoints, 0);
    for (std::int64_t k = 1; k <= steps; ++k) {
        const double share = static_cast<double>(k - 1) / static_cast<double>(steps - 1);
        spread[static_cast<std::size_t>(k)] =
            std::max(static_cast<std::int64_t>(std::llround(std::exp(share * logLast))),
                     spread[static_cast<std::size_t>(k - 1)] + 1);
    }
    spread.back() = last;
    for (std::size_t k = spread.size() - 1; k-- > 1;) {
        spread[k] = std::min(spread[k], spread[k + 1] - 1);
    }
    for (std::size_t k = 0; k < spread.size(); ++k) {
        draws[k] = static_cast<std::int32_t>(spread[k]);
    }
    return draws;
}

std::vector<THitCurvePoint> CurveOver(THitSearch& search, const TTrialSettings& settings,
                                      const std::vector<std::int32_t>& draws) {
    std::vector<THitCurvePoint> curve;
    curve.reserve(draws.size());
    TTrialSettings at = settings;
    for (const std::int32_t n : draws) {
        at.DrawsPerTrial = n;
        curve.push_back({n, search.At(n), IdealHitProbability(at)});
    }
    return curve;
}

void CheckCurvePoints(std::size_t maxPoints) {
    if (maxPoints < 2) {
        throw std::invalid_argument("HitCurve: a curve needs room for both ends");
    }
}

constexpr double CurveTop = 0.999;

// Where a curve ends: at least 1, so that it has two ends to draw between
// even when nothing is needed.
std::int32_t CurveEnd(THitSearch& search) {
    return std::max(search.FewestFor(CurveTop).value_or(DrawLimit), 1);
}

} // namespace

std::optional<std::int32_t> FewestDrawsFor(const TTrialSettings& settings, double target) {
    CheckTarget(target);
    return THitSearch(settings).FewestFor(target);
}

TPlanShortfall WhyNoDraws(const TTrialSettings& settings, double target) {
    CheckTarget(target);
    THitSearch search(settings);
    if (search.FewestFor(target)) {
        return TPlanShortfall::None;
    }
    if (!search.NeverDrawn().empty()) {
        return TPlanShortfall::CardNeverDrawn;
    }
    return target >= 1 && !search.SureFrom() ? TPlanShortfall::NeverCertain : TPlanShortfall::PastDrawLimit;
}

std::optional<double> ExpectedDraws(const TTrialSettings& settings) {
    const TCardQuestion question = CardQuestion(settings);
    const std::array<bool, 3> never = NeverDrawnCards(question);
    if (std::find(never.begin(), never.end(), true) != never.end()) {
        return std::nullopt;
    }
    std::vector<TGammaCard> cards;
    for (std::size_t i = 0; i < 3; ++i) {
        if (question.Needs[i] > 0) {
            cards.push_back(
                {static_cast<double>(question.Needs[i]), static_cast<double>(question.Weights[i]) / GeneratorValues});
        }
    }
    if (cards.empty()) {
        return 0.0;
    }
    if (cards.size() == 1) {
        // a * 32768 is exact in a double: one rounding in all.
        return cards[0].Need * GeneratorValues / (cards[0].Share * GeneratorValues);
    }
    return MeanOfLatest(cards);
}

std::vector<THitCurvePoint> HitCurve(const TTrialSettings& settings, std::size_t maxPoints, TCurveSpacing spacing) {
    CheckCurvePoints(maxPoints);
    THitSearch search(settings);
    const std::int32_t last = CurveEnd(search);
    return CurveOver(search, settings, CurveDraws(last, maxPoints, spacing));
}

TDrawPlan ComputeDrawPlan(const TTrialSettings& settings, std::size_t curvePoints) {
    CheckCurvePoints(curvePoints);
    THitSearch search(settings);
    TDrawPlan plan;
    plan.NeverDrawn = search.NeverDrawn();
    plan.Draws50 = search.FewestFor(0.5);
    plan.Draws90 = search.FewestFor(0.9);
    plan.Draws99 = search.FewestFor(0.99);
    plan.Expected = ExpectedDraws(settings);
    if (!plan.NeverDrawn.empty()) {
        plan.Shortfall = TPlanShortfall::CardNeverDrawn;
    } else if (!plan.Draws50 || !plan.Draws90 || !plan.Draws99) {
        plan.Shortfall = TPlanShortfall::PastDrawLimit;
    }
    const std::int32_t last = CurveEnd(search);
    plan.Curve = CurveOver(search, settings, CurveDraws(last, curvePoints, TCurveSpacing::Linear));
    const auto rise = std::find_if(plan.Curve.begin(), plan.Curve.end(),
                                   [](const THitCurvePoint& point) { return point.Exact >= 0.01; });
    if (last >= 100 && rise != plan.Curve.end() && rise->Draws <= last / 100) {
        plan.Spacing = TCurveSpacing::Logarithmic;
        plan.Curve = CurveOver(search, settings, CurveDraws(last, curvePoints, TCurveSpacing::Logarithmic));
    }
    return plan;
}

} // namespace corvanel

namespace corvanel {

std::optional<double> ExpectedDrawsForWeights(std::span<const TCardNeed> cards, std::uint64_t totalWeight) {
    std::vector<TGammaCard> gammaCards;
    const TCardNeed* only = nullptr;
    for (const TCardNeed& card : cards) {
        if (card.Need <= 0) {
            continue;
        }
        if (card.Weight == 0) {
            return std::nullopt;
        }
        only = &card;
        gammaCards.push_back(
            {static_cast<double>(card.Need), static_cast<double>(card.Weight) / static_cast<double>(totalWeight)});
    }
    if (gammaCards.empty()) {
        return 0.0;
    }
    if (gammaCards.size() == 1) {
        return static_cast<double>(only->Need) * static_cast<double>(totalWeight) / static_cast<double>(only->Weight);
    }
    return MeanOfLatest(gammaCards);
}

std::vector<std::int32_t> CurveDrawCounts(std::int32_t last, std::size_t maxPoints, TCurveSpacing spacing) {
    return CurveDraws(last, maxPoints, spacing);
}

} // namespace corvanel
