// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "stats/analysis_figures.h"

#include "core/version.h"
#include "stats/interval.h"

#include <boost/math/distributions/binomial.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace corvanel {

namespace {

// Locale-free, unlike printf: the C library's LC_NUMERIC never reaches a figure.
std::string CharsOf(double value, std::chars_format format, int precision) {
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The shortest digits that read back as the same double.
std::string Number(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string WithSeparator(std::string text, const TNumberStyle& style) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, style.DecimalSeparator);
    }
    return text;
}

// "0.99999…9" with `nines` nines, as the bound of a value closer to 1.
std::string NinesText(int nines, const TNumberStyle& style) {
    return "0" + style.DecimalSeparator + std::string(static_cast<std::size_t>(nines), '9');
}

// 0 < probability < 1. Fixed with 6 significant digits, more near 1 up to
// `maxDecimals`; nothing when it still rounds to 1 there.
std::optional<std::string> DigitsText(double probability, int maxDecimals, const TNumberStyle& style) {
    constexpr double FixedFrom = 1e-4;
    if (probability < FixedFrom) {
        // "1.50000e-05" becomes "1.50000E-5".
        std::string text = CharsOf(probability, std::chars_format::scientific, 5);
        const std::size_t e = text.find('e');
        if (e == std::string::npos) {
            return text;
        }
        std::string exponent = text.substr(e + 1);
        const bool negative = exponent.starts_with('-');
        exponent.erase(0, exponent.find_first_not_of("+-0"));
        return WithSeparator(text.substr(0, e), style) + "E" + (negative ? "-" : "") +
            (exponent.empty() ? "0" : exponent);
    }
    const int leadingZeros = std::max(0, -static_cast<int>(std::floor(std::log10(probability))) - 1);
    int decimals = leadingZeros + 6;
    std::string text = CharsOf(probability, std::chars_format::fixed, decimals);
    // Close to 1, rounding gives "1.000000": show digits until it does not.
    while (text.starts_with('1') && decimals < maxDecimals) {
        ++decimals;
        text = CharsOf(probability, std::chars_format::fixed, decimals);
    }
    if (text.starts_with('1')) {
        return std::nullopt;
    }
    return WithSeparator(text, style);
}

} // namespace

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

std::string ProbabilityText(double probability, const TNumberStyle& style) {
    if (std::isnan(probability)) {
        return "?";
    }
    if (probability <= 0) {
        return "0";
    }
    if (probability >= 1) {
        return "1";
    }
    constexpr int DoubleDecimals = 15;
    return DigitsText(probability, DoubleDecimals, style).value_or("> " + NinesText(DoubleDecimals, style));
}

std::string ProbabilityText(double probability, TSureness sureness, const TNumberStyle& style) {
    if (sureness == TSureness::Sure) {
        return "1";
    }
    if (sureness == TSureness::Impossible) {
        return "0";
    }
    if (std::isnan(probability)) {
        return "?";
    }
    const std::string nearOne = "> " + NinesText(ExactDecimalsNearOne, style);
    if (probability >= 1) {
        return nearOne;
    }
    if (probability < SmallestResolved) {
        return "< 1E-300";
    }
    return DigitsText(probability, ExactDecimalsNearOne, style).value_or(nearOne);
}

std::string CountText(std::int64_t value, const TNumberStyle& style) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string digits(buffer, error == std::errc() ? end : buffer);
    const std::size_t first = digits.starts_with('-') ? 1 : 0;
    std::string text = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (i > first && (digits.size() - i) % 3 == 0) {
            text += style.GroupSeparator;
        }
        text += digits[i];
    }
    return text;
}

std::string FixedText(double value, int decimals, const TNumberStyle& style, bool sign) {
    std::string text = CharsOf(value, std::chars_format::fixed, decimals);
    // A value that rounds to zero has no sign: "0.00", never "-0.00".
    const bool zero = text.find_first_of("123456789") == std::string::npos;
    if (zero && text.starts_with('-')) {
        text.erase(0, 1);
    }
    if (sign && !zero && value > 0) {
        text = '+' + text; // insert(0, "+") trips a false -Wrestrict in GCC 12 at -O3
    }
    return WithSeparator(text, style);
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
// (std::to_chars; "." as the point, "1e-05" style below 0.001). No field holds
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
    row("run", "ratio", run.Empty() ? std::string() : Number(run.Ratio()), Number(interval.Low), Number(interval.High));
    const std::optional<TTrialSettings> runSettings = run.LastSettings();
    const bool fixed = !run.MixedSettings() && runSettings.has_value();
    const bool limitKnown = fixed && more.Limit.has_value();
    row("run", "distinct_trials",
        fixed ? std::to_string(DistinctTrialsAmong(runSettings->DrawsPerTrial, run.Trials())) : std::string());
    row("run", "repeat_every", fixed ? std::to_string(DistinctTrials(runSettings->DrawsPerTrial)) : std::string());
    row("run", "limit", limitKnown ? Number(more.Limit->Ratio()) : std::string());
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
        row("exact", "probability", Number(exact->Probability));
        row("exact", "ideal", exact->Ideal ? Number(*exact->Ideal) : std::string());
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
        row("plan", "expected_draws", plan.Expected ? Number(*plan.Expected) : std::string());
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
            row("plan", "target", Number(more.Target->Target));
            row("plan", "target_draws", draws(more.Target->Draws));
        }
    }

    if (more.Observed && more.ObservedRate) {
        const TObservedRate& rate = *more.ObservedRate;
        row("observed", "draws", std::to_string(more.Observed->Draws));
        row("observed", "hits", std::to_string(more.Observed->Hits));
        row("observed", "level", Number(more.Observed->Level));
        row("observed", "estimate", Number(rate.Estimate));
        row("observed", "clopper_pearson", {}, Number(rate.ClopperPearson.Low), Number(rate.ClopperPearson.High));
        row("observed", "jeffreys", {}, Number(rate.Jeffreys.Low), Number(rate.Jeffreys.High));
        row("observed", "wilson", {}, Number(rate.Wilson.Low), Number(rate.Wilson.High));
        row("observed", "posterior", Number(rate.PosteriorMean), Number(rate.Posterior.Low),
            Number(rate.Posterior.High));
        if (more.Published) {
            row("observed", "published", Number(more.Published->Chance));
            row("observed", "p_at_most", Number(more.Published->AtMost));
            row("observed", "p_at_least", Number(more.Published->AtLeast));
        }
    }

    for (const TConvergencePoint& point : run.Points()) {
        row("convergence", std::to_string(point.Trials), Number(point.Ratio), Number(point.Low), Number(point.High));
    }
    for (const TSettingsChange& change : run.Changes()) {
        row("settings_change", std::to_string(change.Trials), Number(change.Ratio));
    }
    for (const auto& [card, histogram] : cards) {
        for (const auto& [count, trials] : histogram->Counts()) {
            row(std::string("count_") + card, std::to_string(count), std::to_string(trials));
        }
    }
    if (more.Plan) {
        for (const THitCurvePoint& point : more.Plan->Plan.Curve) {
            row("plan_curve", std::to_string(point.Draws), Number(point.Exact),
                point.Ideal ? Number(*point.Ideal) : std::string());
        }
    }
    return csv;
}

} // namespace corvanel
