// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/analysis_figures.h"

#include "stats/interval.h"

#include <boost/math/distributions/binomial.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace corvanel {

namespace {

std::string Formatted(const char* format, double value, int precision) {
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    return std::string(buffer, static_cast<std::size_t>(std::clamp(length, 0, int(sizeof buffer) - 1)));
}

std::string Number(double value) {
    return Formatted("%.*g", value, 17);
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
    figures.Cards = {CountDistribution(settings.DrawsPerTrial, counts.A),
                     CountDistribution(settings.DrawsPerTrial, counts.B),
                     CountDistribution(settings.DrawsPerTrial, counts.C)};
    return figures;
}

std::string ProbabilityText(double probability) {
    if (!(probability > 0)) {
        return "0";
    }
    if (probability >= 1) {
        return "1";
    }
    // Digits after the point for 6 significant ones.
    const int leadingZeros = -static_cast<int>(std::floor(std::log10(probability))) - 1;
    int decimals = std::max(6, leadingZeros + 6);
    std::string text = Formatted("%.*f", probability, decimals);
    // Close to 1, rounding gives "1.000000": show digits until it does not.
    while (text.starts_with("1") && decimals < 17) {
        ++decimals;
        text = Formatted("%.*f", probability, decimals);
    }
    return text;
}

std::optional<double> StandardErrorsFromExact(double ratio, double exact, std::int64_t trials) {
    if (trials <= 0) {
        return std::nullopt;
    }
    const double error = std::sqrt(exact * (1 - exact) / static_cast<double>(trials));
    if (error > 0) {
        return (ratio - exact) / error;
    }
    return ratio == exact ? std::optional<double>(0.0) : std::nullopt;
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

std::string FiguresCsv(const TRunFigures& run, const std::optional<TExactFigures>& exact) {
    std::string csv = "figure,value\n";
    const auto row = [&csv](const std::string& name, const std::string& value) {
        csv += name + "," + value + "\n";
    };
    row("trials", std::to_string(run.Trials()));
    row("hits", std::to_string(run.Hits()));
    row("trials_seen", std::to_string(run.TrialsSeen()));
    row("ratio", Number(run.Ratio()));
    const TInterval interval = WilsonInterval(run.Hits(), run.Trials(), WilsonConfidence);
    row("interval_low", Number(interval.Low));
    row("interval_high", Number(interval.High));
    row("settings_changes", std::to_string(run.ChangeCount()));
    if (exact) {
        const TTrialSettings& s = exact->Settings;
        row("pool_size", std::to_string(s.PoolSize));
        row("draws_per_trial", std::to_string(s.DrawsPerTrial));
        row("need_a", std::to_string(s.NeedA));
        row("need_b", std::to_string(s.NeedB));
        row("need_c", std::to_string(s.NeedC));
        row("exact", Number(exact->Probability));
        row("ideal", exact->Ideal ? Number(*exact->Ideal) : std::string());
        row("values_a", std::to_string(exact->ValueCounts.A));
        row("values_b", std::to_string(exact->ValueCounts.B));
        row("values_c", std::to_string(exact->ValueCounts.C));
    }

    csv += "\ntrials,ratio,interval_low,interval_high\n";
    for (const TConvergencePoint& point : run.Points()) {
        csv += std::to_string(point.Trials) + "," + Number(point.Ratio) + "," + Number(point.Low) +
               "," + Number(point.High) + "\n";
    }

    csv += "\nsettings_changed_at_trial,ratio\n";
    for (const TSettingsChange& change : run.Changes()) {
        csv += std::to_string(change.Trials) + "," + Number(change.Ratio) + "\n";
    }

    csv += "\ncard,count,trials\n";
    const std::pair<const char*, const TCountHistogram*> cards[] = {
        {"A", &run.CountsOfA()}, {"B", &run.CountsOfB()}, {"C", &run.CountsOfC()}};
    for (const auto& [card, histogram] : cards) {
        for (const auto& [count, trials] : histogram->Counts()) {
            csv += std::string(card) + "," + std::to_string(count) + "," + std::to_string(trials) + "\n";
        }
    }
    return csv;
}

} // namespace corvanel
