// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/analysis_figures.h"

#include "core/version.h"
#include "stats/interval.h"
#include "text/number_text.h"

#include <boost/math/distributions/binomial.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace corvanel {

TCountDistribution CountDistribution(std::int32_t drawsPerTrial, std::uint32_t values) {
    TCountDistribution distribution;
    const std::int32_t draws = std::max(drawsPerTrial, 0);
    const double p = static_cast<double>(values) / static_cast<double>(GeneratorValueCount);
    const double n = static_cast<double>(draws);
    if (p <= 0 || p >= 1 || draws == 0) {
        // Certain: every trial draws the card 0 times or every time.
        distribution.First = p >= 1 ? draws : 0;
        distribution.Probabilities = {1.0};
        return distribution;
    }
    const double mean = n * p;
    const double spread = 7 * std::sqrt(n * p * (1 - p)) + 2;
    const auto first = static_cast<std::int32_t>(std::max(0.0, std::floor(mean - spread)));
    const auto last = static_cast<std::int32_t>(std::min(n, std::ceil(mean + spread)));
    const std::int64_t width = std::int64_t{last} - first + 1;
    const auto points = static_cast<std::int64_t>(MaxDistributionPoints);
    distribution.First = first;
    distribution.Step = static_cast<std::int32_t>((width + points - 1) / points);
    const boost::math::binomial_distribution<double> binomial(n, p);
    for (std::int64_t k = first; k <= last; k += distribution.Step) {
        distribution.Probabilities.push_back(boost::math::pdf(binomial, static_cast<double>(k)));
    }
    return distribution;
}

TExactFigures ComputeExactFigures(const TTrialSettings& settings) {
    TExactFigures figures;
    figures.Settings = settings;
    figures.Probability = HitProbability(settings);
    figures.Ideal = IdealHitProbability(settings);
    figures.ValueCounts = CardValueCounts(settings.PoolSize);
    const TCardValueCounts& counts = figures.ValueCounts;
    figures.Sureness = HitSureness(settings, {counts.A, counts.B, counts.C}, std::uint64_t{GeneratorValueCount});
    if (figures.Ideal) {
        const auto pool = static_cast<std::uint64_t>(settings.PoolSize);
        figures.IdealSureness = HitSureness(settings, {1, pool >= 2 ? 1u : 0u, pool >= 3 ? 1u : 0u}, pool);
    }
    figures.Cards = {CountDistribution(settings.DrawsPerTrial, counts.A),
                     CountDistribution(settings.DrawsPerTrial, counts.B),
                     CountDistribution(settings.DrawsPerTrial, counts.C)};
    return figures;
}

std::optional<TDeviation> DeviationFromExact(double ratio, std::int64_t trials, double exact, TSureness sureness) {
    using TKind = TDeviation::TKind;
    if (trials <= 0) {
        return std::nullopt;
    }
    // A sure or impossible hit: the ratio is at that end or cannot be.
    if (sureness != TSureness::Neither) {
        const double end = sureness == TSureness::Sure ? 1.0 : 0.0;
        return ratio == end ? TDeviation{TKind::Measured, 0, 0} : TDeviation{TKind::Impossible, 0, 0};
    }
    const double n = static_cast<double>(trials);
    const double closeToOne = std::pow(10.0, -ExactDecimalsNearOne);
    const bool nearOne = exact > 0.5;
    const double gap = nearOne ? 1 - exact : exact;
    if (gap >= (nearOne ? closeToOne : SmallestResolved)) {
        const double errors = (ratio - exact) / std::sqrt(exact * (1 - exact) / n);
        if (std::abs(errors) > MaxMeasuredErrors) {
            return TDeviation{TKind::Beyond, errors, errors < 0 ? -1 : 1};
        }
        return TDeviation{TKind::Measured, errors, 0};
    }
    // The true gap lies somewhere in (0, bound): the standard error in (0, its
    // value at the bound), so the distance is at least the one worked out there.
    const double bound = nearOne ? closeToOne : SmallestResolved;
    const double largestError = std::sqrt(bound * (1 - bound) / n);
    const double end = nearOne ? 1.0 : 0.0;
    const double fromEnd = std::abs(ratio - end);
    if (fromEnd == 0) {
        // At the end itself: at most the bound's gap, in errors.
        const double most = bound / largestError;
        if (most < 0.005) {
            return TDeviation{TKind::Measured, 0, 0};
        }
        return TDeviation{TKind::Unresolved, 0, 0};
    }
    const double least = (fromEnd - bound) / largestError;
    if (least > MaxMeasuredErrors) {
        return TDeviation{TKind::Beyond, 0, nearOne ? -1 : 1};
    }
    return TDeviation{TKind::Unresolved, 0, 0};
}

std::int64_t TrialsForHalfWidth(double probability, double halfWidth) {
    const double z = ConfidenceZ(WilsonConfidence);
    const double p = std::clamp(probability, 0.0, 1.0);
    // The half-width shrinks as trials grow; search the smallest count that fits.
    std::int64_t low = 1;
    std::int64_t high = 1;
    constexpr std::int64_t Limit = std::int64_t{1} << 60;
    while (WilsonHalfWidth(p, static_cast<double>(high), z) > halfWidth) {
        if (high >= Limit) {
            return Limit;
        }
        low = high + 1;
        high *= 2;
    }
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (WilsonHalfWidth(p, static_cast<double>(middle), z) > halfWidth) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return high;
}

// One table of five columns, "section,name,value,low,high", so that any CSV
// reader takes it whole. Numbers are locale-free: integers in decimal, other
// numbers in the shortest digits that read back as the same double
// (ShortestText: "." as the point, "1e-5" where that is shorter). No field holds
// a comma, a quote or a line break, so nothing is quoted; a value not known is
// an empty field, and unused columns are empty. The rows, in this order:
//   program,name,Corvanel            program,version,<version>
//   run,seed,<the run's seed, 0 to 4294967295; empty when not known>
//   run,pool_size|draws_per_trial|need_a|need_b|need_c,<settings of the run's latest trial>
//   run,settings_changes,<times the fields changed between trials of the run>
//   run,trials|hits|trials_seen,<count> (trials_seen: those this window recorded)
//   run,ratio,<hits / trials>,<95 % Wilson interval over the distinct trials: low>,<high>
//   run,distinct_trials,<DistinctTrialsAmong>   run,repeat_every,<DistinctTrials>
//   run,limit,<the run's limit, CycleLimit>   run,limit_hits|limit_trials,<its two integers>
//       (empty for a run whose settings changed; the limit's rows empty until known)
//   run,command,<the corvanel-cli command that makes the same trials>
//       (only for a run with a known seed and no change of settings)
//   run,counts_not_kept_a|_b|_c,<trials whose count of the card was not kept>
//   exact,pool_size|...|need_c,<the settings the exact figures are for: the fields'>
//   exact,probability,<P(hit)>   exact,ideal,<P(hit) with every card 1/N; empty for N <= 0>
//   exact,values_a|values_b|values_c,<generator values of 32768 that give the card>
//   (the exact rows only once the exact figures are known)
//   plan,pool_size|need_a|need_b|need_c,<the settings the plan is for: the fields'>
//   plan,draws_50|draws_90|draws_99,<fewest draws for the chance; empty: none up to 2147483647>
//   plan,expected_draws,<expected draws until the needs are met; empty: never>
//   plan,shortfall,none|card_never_drawn|past_draw_limit
//   plan,never_drawn,<the needed cards the generator never gives, as "a c">
//   plan,spacing,linear|logarithmic   (how the plan's curve is spread)
//   plan,target,<the chance typed in>   plan,target_draws,<its fewest draws; empty: none>
//   (the plan rows only once the plan is known; the target's with a valid target)
//   observed,draws|hits|level,<a person's own draws, the hits among them, the intervals' level>
//   observed,estimate,<hits / draws>
//   observed,clopper_pearson|jeffreys|wilson,,<low>,<high>
//   observed,posterior,<mean of the uniform prior's posterior>,<central interval: low>,<high>
//   observed,published,<the published chance>   observed,p_at_most|p_at_least,<P(X <= hits), P(X >= hits)>
//   (the observed rows only for draws the intervals can use; the published ones with a chance)
//   convergence,<trials>,<ratio>,<low>,<high>   the running ratio, thinned, oldest first
//   settings_change,<first trial with the new settings>,<ratio after it>
//   count_a|count_b|count_c,<count of the card in one trial>,<trials that drew it>
//   plan_curve,<draws>,<exact P(hit)>,<ideal P(hit); empty for N <= 0>   the plan's curve
std::string FiguresCsv(const TRunFigures& run, const std::optional<TExactFigures>& exact, const TMoreFigures& more) {
    std::string csv = "section,name,value,low,high\n";
    const auto row = [&csv](std::string_view section, std::string_view name, const std::string& value,
                            const std::string& low = {}, const std::string& high = {}) {
        csv.append(section).append(",").append(name).append(",").append(value);
        csv.append(",").append(low).append(",").append(high).append("\n");
    };
    const auto settingsRows = [&row](std::string_view section, const std::optional<TTrialSettings>& s) {
        const auto value = [&s](std::int32_t TTrialSettings::*field) {
            return s ? std::to_string((*s).*field) : std::string();
        };
        row(section, "pool_size", value(&TTrialSettings::PoolSize));
        row(section, "draws_per_trial", value(&TTrialSettings::DrawsPerTrial));
        row(section, "need_a", value(&TTrialSettings::NeedA));
        row(section, "need_b", value(&TTrialSettings::NeedB));
        row(section, "need_c", value(&TTrialSettings::NeedC));
    };
    row("program", "name", "Corvanel");
    row("program", "version", std::string(Version));

    row("run", "seed", run.Seed() ? std::to_string(*run.Seed()) : std::string());
    settingsRows("run", run.LastSettings());
    row("run", "settings_changes", std::to_string(run.ChangeCount()));
    row("run", "trials", std::to_string(run.Trials()));
    row("run", "hits", std::to_string(run.Hits()));
    row("run", "trials_seen", std::to_string(run.TrialsSeen()));
    const TInterval interval = run.Interval(more.Limit);
    row("run", "ratio", run.Empty() ? std::string() : ShortestText(run.Ratio()), ShortestText(interval.Low),
        ShortestText(interval.High));
    const std::optional<TTrialSettings> runSettings = run.LastSettings();
    const bool fixed = !run.MixedSettings() && runSettings.has_value();
    const bool limitKnown = fixed && more.Limit.has_value();
    row("run", "distinct_trials",
        fixed ? std::to_string(DistinctTrialsAmong(runSettings->DrawsPerTrial, run.Trials())) : std::string());
    row("run", "repeat_every", fixed ? std::to_string(DistinctTrials(runSettings->DrawsPerTrial)) : std::string());
    row("run", "limit", limitKnown ? ShortestText(more.Limit->Ratio()) : std::string());
    row("run", "limit_hits", limitKnown ? std::to_string(more.Limit->Hits) : std::string());
    row("run", "limit_trials", limitKnown ? std::to_string(more.Limit->Trials) : std::string());
    if (more.Command) {
        row("run", "command", *more.Command);
    }
    const std::pair<const char*, const TCountHistogram*> cards[] = {
        {"a", &run.CountsOfA()}, {"b", &run.CountsOfB()}, {"c", &run.CountsOfC()}};
    for (const auto& [card, histogram] : cards) {
        if (histogram->Overflow() > 0) {
            row("run", std::string("counts_not_kept_") + card, std::to_string(histogram->Overflow()));
        }
    }

    if (exact) {
        settingsRows("exact", exact->Settings);
        row("exact", "probability", ShortestText(exact->Probability));
        row("exact", "ideal", exact->Ideal ? ShortestText(*exact->Ideal) : std::string());
        row("exact", "values_a", std::to_string(exact->ValueCounts.A));
        row("exact", "values_b", std::to_string(exact->ValueCounts.B));
        row("exact", "values_c", std::to_string(exact->ValueCounts.C));
    }
    if (more.Plan) {
        const TDrawPlan& plan = more.Plan->Plan;
        const TTrialSettings& s = more.Plan->Settings;
        const auto draws = [](const std::optional<std::int32_t>& value) {
            return value ? std::to_string(*value) : std::string();
        };
        row("plan", "pool_size", std::to_string(s.PoolSize));
        row("plan", "need_a", std::to_string(s.NeedA));
        row("plan", "need_b", std::to_string(s.NeedB));
        row("plan", "need_c", std::to_string(s.NeedC));
        row("plan", "draws_50", draws(plan.Draws50));
        row("plan", "draws_90", draws(plan.Draws90));
        row("plan", "draws_99", draws(plan.Draws99));
        row("plan", "expected_draws", plan.Expected ? ShortestText(*plan.Expected) : std::string());
        row("plan", "shortfall",
            plan.Shortfall == TPlanShortfall::CardNeverDrawn      ? "card_never_drawn"
                : plan.Shortfall == TPlanShortfall::PastDrawLimit ? "past_draw_limit"
                                                                  : "none");
        std::string never;
        for (const TCard card : plan.NeverDrawn) {
            never += std::string(never.empty() ? "" : " ") + (card == TCard::A ? "a" : card == TCard::B ? "b" : "c");
        }
        row("plan", "never_drawn", never);
        row("plan", "spacing", plan.Spacing == TCurveSpacing::Logarithmic ? "logarithmic" : "linear");
        if (more.Target) {
            row("plan", "target", ShortestText(more.Target->Target));
            row("plan", "target_draws", draws(more.Target->Draws));
        }
    }

    if (more.Observed && more.ObservedRate) {
        const TObservedRate& rate = *more.ObservedRate;
        row("observed", "draws", std::to_string(more.Observed->Draws));
        row("observed", "hits", std::to_string(more.Observed->Hits));
        row("observed", "level", ShortestText(more.Observed->Level));
        row("observed", "estimate", ShortestText(rate.Estimate));
        row("observed", "clopper_pearson", {}, ShortestText(rate.ClopperPearson.Low),
            ShortestText(rate.ClopperPearson.High));
        row("observed", "jeffreys", {}, ShortestText(rate.Jeffreys.Low), ShortestText(rate.Jeffreys.High));
        row("observed", "wilson", {}, ShortestText(rate.Wilson.Low), ShortestText(rate.Wilson.High));
        row("observed", "posterior", ShortestText(rate.PosteriorMean), ShortestText(rate.Posterior.Low),
            ShortestText(rate.Posterior.High));
        if (more.Published) {
            row("observed", "published", ShortestText(more.Published->Chance));
            row("observed", "p_at_most", ShortestText(more.Published->AtMost));
            row("observed", "p_at_least", ShortestText(more.Published->AtLeast));
        }
    }

    for (const TConvergencePoint& point : run.Points()) {
        row("convergence", std::to_string(point.Trials), ShortestText(point.Ratio), ShortestText(point.Low),
            ShortestText(point.High));
    }
    for (const TSettingsChange& change : run.Changes()) {
        row("settings_change", std::to_string(change.Trials), ShortestText(change.Ratio));
    }
    for (const auto& [card, histogram] : cards) {
        for (const auto& [count, trials] : histogram->Counts()) {
            row(std::string("count_") + card, std::to_string(count), std::to_string(trials));
        }
    }
    if (more.Plan) {
        for (const THitCurvePoint& point : more.Plan->Plan.Curve) {
            row("plan_curve", std::to_string(point.Draws), ShortestText(point.Exact),
                point.Ideal ? ShortestText(*point.Ideal) : std::string());
        }
    }
    return csv;
}

} // namespace corvanel
