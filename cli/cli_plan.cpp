// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_plan.h"

#include "cli/cli_json.h"
#include "cli/cli_texts.h"
#include "stats/exact_probability.h"
#include "stats/planner.h"
#include "text/number_text.h"

#include <charconv>
#include <iterator>
#include <limits>

namespace corvanel {

namespace {

constexpr std::int32_t DrawLimit = std::numeric_limits<std::int32_t>::max();

double Rounded(double value, int digits) {
    char text[32];
    const auto end =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::scientific, digits - 1).ptr;
    double rounded = value;
    std::from_chars(text, end, rounded);
    return rounded;
}

// Ten significant digits, or more (up to 17, every digit of a double) where ten
// would hide what the answer rests on: a probability short of 1 reading as 1,
// or the two probabilities no longer lying either side of the target.
int ProbabilityDigits(const TTargetFigures& figures) {
    for (int digits = 10; digits < 17; ++digits) {
        const auto keeps = [&](const std::optional<double>& value, bool reaches) {
            if (!value) {
                return true;
            }
            const double rounded = Rounded(*value, digits);
            return (rounded >= figures.Target) == reaches && (rounded < 1 || *value >= 1);
        };
        if (keeps(figures.Probability, true) && keeps(figures.ProbabilityBefore, false)) {
            return digits;
        }
    }
    return 17;
}

std::string Replaced(std::string_view pattern, std::string_view name, std::string_view value) {
    std::string text(pattern);
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

// Why a figure is missing, in a plain phrase.
std::string Reason(const TTrialSettings& settings, const TTargetFigures& figures, const TPlanTexts& texts) {
    if (!figures.NeverDrawn.empty()) {
        std::string cards;
        for (const char card : figures.NeverDrawn) {
            if (!cards.empty()) {
                cards += texts.CardJoin;
            }
            cards += card;
        }
        return Replaced(Replaced(texts.CardNeverDrawn, "{pool}", IntText(settings.PoolSize)), "{card}", cards);
    }
    const std::string limit = IntText(DrawLimit);
    // A target of 1 that a target just under it would reach is missed only
    // by the rounding near 1; otherwise the needs lie past the draw limit.
    if (figures.Target >= 1 && FewestDrawsFor(settings, 0.999999)) {
        return Replaced(texts.NeverExactlyOne, "{limit}", limit);
    }
    return Replaced(Replaced(texts.PastDrawLimit, "{limit}", limit), "{target}", RatioText(figures.Target));
}

} // namespace

std::string ExactText(double value, int digits) {
    if (digits <= 15) {
        return RatioText(Rounded(value, digits));
    }
    // Past the summary format's 15 digits: the shortest text that reads back.
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return std::string(text, end);
}

TTargetFigures ComputeTargetFigures(const TTrialSettings& settings, double target) {
    TTargetFigures figures;
    figures.Target = target;
    figures.Draws = FewestDrawsFor(settings, target);
    TTrialSettings at = settings;
    if (figures.Draws) {
        at.DrawsPerTrial = *figures.Draws;
        figures.Probability = HitProbability(at);
        if (*figures.Draws > 0) {
            at.DrawsPerTrial = *figures.Draws - 1;
            figures.ProbabilityBefore = HitProbability(at);
        }
    }
    figures.Expected = ExpectedDraws(settings);
    const TCardValueCounts counts = CardValueCounts(settings.PoolSize);
    const std::pair<std::int32_t, std::uint32_t> cards[] = {
        {settings.NeedA, counts.A}, {settings.NeedB, counts.B}, {settings.NeedC, counts.C}};
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        if (cards[i].first > 0 && cards[i].second == 0) {
            figures.NeverDrawn += static_cast<char>('A' + i);
        }
    }
    return figures;
}

std::string TargetText(const TTrialSettings& settings, const TTargetFigures& figures, TLanguage language) {
    const TPlanTexts& texts = PlanTextsIn(language);
    std::string lines = std::string(texts.Target) + RatioText(figures.Target) + "\n";
    lines += texts.Draws;
    if (figures.Draws) {
        lines += IntText(*figures.Draws) + std::string(texts.DrawsUnit) + "\n";
        const int digits = ProbabilityDigits(figures);
        lines += Replaced(texts.ProbabilityAt, "{n}", IntText(*figures.Draws)) +
                 ExactText(*figures.Probability, digits) + "\n";
        if (figures.ProbabilityBefore) {
            lines += Replaced(texts.ProbabilityAt, "{n}", IntText(*figures.Draws - 1)) +
                     ExactText(*figures.ProbabilityBefore, digits) + "\n";
        }
    } else {
        lines += std::string(texts.None) + " (" + Reason(settings, figures, texts) + ")\n";
    }
    lines += texts.Expected;
    if (figures.Expected) {
        lines += ExactText(*figures.Expected) + std::string(texts.DrawsUnit) + "\n";
    } else {
        lines += std::string(texts.None) + " (" + std::string(texts.ExpectedNever) + ")\n";
    }
    return lines;
}

std::string TargetJson(const TTrialSettings& settings, const TTargetFigures& figures) {
    TJsonObject json;
    json.Add("total", settings.PoolSize)
        .Add("count_a", settings.NeedA)
        .Add("count_b", settings.NeedB)
        .Add("count_c", settings.NeedC)
        .Add("target", figures.Target)
        .Add("draws", figures.Draws)
        .Add("probability", figures.Probability)
        .Add("probability_before", figures.ProbabilityBefore)
        .Add("expected_draws", figures.Expected);
    return json.Line();
}

std::string CurveCsv(const TTrialSettings& settings) {
    std::string csv = "draws,exact,ideal\n";
    for (const THitCurvePoint& point : HitCurve(settings)) {
        char digits[64];
        char* end = std::to_chars(std::begin(digits), std::end(digits), point.Draws).ptr;
        *end++ = ',';
        end = std::to_chars(end, std::end(digits), point.Exact).ptr;
        *end++ = ',';
        if (point.Ideal) {
            end = std::to_chars(end, std::end(digits), *point.Ideal).ptr;
        }
        *end++ = '\n';
        csv.append(digits, end);
    }
    return csv;
}

} // namespace corvanel
