// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "cli/cli_plan.h"

#include "cli/cli_json.h"
#include "cli/cli_texts.h"
#include "core/card_needs.h"
#include "stats/exact_probability.h"
#include "stats/model_cards.h"
#include "stats/model_probability.h"
#include "stats/planner.h"
#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace corvanel {

namespace {

// Answers how many draws reach a target chance, and tabulates the exact hit probability over draw
// counts. ComputeTargetFigures gathers the whole answer into one TTargetFigures, and TargetText
// and TargetJson format that struct, so both rest on the same numbers. The text form also words
// why a figure is missing, and for that consults the settings again: pass it the settings the
// figures were computed from. CurveCsv stands apart and needs only the settings and the model.
constexpr std::int32_t DrawLimit = std::numeric_limits<std::int32_t>::max();

// Ten significant digits, or more (up to 17, every digit of a double) where ten
// would hide what the answer rests on: a probability short of 1 reading as 1,
// or the two probabilities no longer lying either side of the target.
int ProbabilityDigits(const TTargetFigures& figures) {
    // With a target of 0.9 and a probability of 0.99999999996, ten digits round to 1 and are
    // refused; eleven keep the value under 1, so 11 is returned.
    for (int digits = 10; digits < 17; ++digits) {
        const auto keeps = [&](const std::optional<double>& value, bool reaches) {
            if (!value) {
                // A missing value puts no demand on the digits; ProbabilityBefore is missing when
                // the answer is 0 draws.
                return true;
            }
            const double rounded = RoundedToDigits(*value, digits);
            // The rounded value must stay on its own side of the target, and may read as 1 only if
            // the value itself is 1.
            return (rounded >= figures.Target) == reaches && (rounded < 1 || *value >= 1);
        };
        if (keeps(figures.Probability, true) && keeps(figures.ProbabilityBefore, false)) {
            return digits;
        }
    }
    // No check is needed here: 17 significant digits tell any two doubles apart.
    return 17;
}

std::string Replaced(std::string_view pattern, std::string_view name, std::string_view value) {
    std::string text(pattern);
    // The search resumes after the inserted value, so a value that contains the name is not
    // replaced again. The name must not be empty, as it would match at every position and the loop
    // would not end.
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
        text.replace(at, name.size(), value);
    }
    return text;
}

// Why a figure is missing, in a plain phrase.
std::string Reason(const TTrialSettings& settings, const TTargetFigures& figures, const TPlanTexts& texts) {
    const bool plain = IsPlainPool(figures.Model);
    // Cards that cannot come often enough are named first, since they explain the missing figure
    // better than the draw limit does.
    if (!figures.NeverDrawn.empty()) {
        std::string cards;
        for (const char card : figures.NeverDrawn) {
            if (!cards.empty()) {
                cards += texts.CardJoin;
            }
            cards += card;
        }
        const bool several = figures.NeverDrawn.size() > 1;
        std::string_view pattern = several ? texts.CardsNeverDrawn : texts.CardNeverDrawn;
        if (figures.Model.Kind == TDrawModelKind::Chances) {
            pattern = several ? texts.CardsNoChance : texts.CardNoChance;
        } else if (figures.Model.Kind == TDrawModelKind::Deck) {
            // One wording serves a single card and several alike.
            pattern = texts.CardOverCopies;
        }
        return Replaced(Replaced(pattern, "{pool}", IntText(settings.PoolSize)), "{card}", cards);
    }
    // The qualified name reaches the function; inside this unnamed namespace the bare name is the
    // constant, which hides it.
    const std::string limit = IntText(plain ? DrawLimit : corvanel::DrawLimit(settings, figures.Model));
    // A target of 1 that a target just under it would reach is never
    // certain: a miss stays possible at every count. Otherwise the needs lie
    // past the draw limit.
    if (figures.Target >= 1 &&
        (plain ? FewestDrawsFor(settings, 0.999999) : FewestDrawsFor(settings, figures.Model, 0.999999))) {
        return Replaced(texts.NeverCertain, "{limit}", limit);
    }
    return Replaced(Replaced(texts.PastDrawLimit, "{limit}", limit), "{target}", ShortestText(figures.Target));
}

// A figure of many digits, such as an expected draw count: at least its
// whole part, so that no digit it has reads as a rounded 0.
int WholeDigits(double value) {
    const double magnitude = std::fabs(value);
    // For 12345678901 the logarithm is about 10.09, which gives 11 digits. Values under 1, zero
    // included, take the other branch, so log10 never sees 0.
    return magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
}

// Ten digits would turn 12345678901 into 12345678900; its 11 whole digits raise the precision to
// 11. Past 17 a double has no more digits to give.
std::string FigureText(double value) {
    return SignificantText(value, std::clamp(WholeDigits(value), 10, 17));
}

} // namespace

TTargetFigures ComputeTargetFigures(const TTrialSettings& settings, double target, const TDrawModel& model,
                                    std::optional<std::pair<double, double>> costAndBudget) {
    TTargetFigures figures;
    figures.Target = target;
    figures.Model = model;
    TTargetPlan plan = ComputeTargetPlan(settings, model, target, costAndBudget);
    figures.Draws = plan.Draws;
    figures.Probability = plan.Probability;
    figures.ProbabilityBefore = plan.ProbabilityBefore;
    figures.Expected = plan.Expected;
    figures.Budget = plan.Budget;
    // The needed cards that never come often enough; an exchange may still bring them.
    const std::array<bool, 3> neverInPool = NeverDrawnCards(CardQuestion(settings));
    // The order A, B, C must match the indexes of neverInPool, Chances and Copies, and the letter
    // made from i below.
    const std::int32_t needs[] = {settings.NeedA, settings.NeedB, settings.NeedC};
    // With an exchange rule the loop body does not run, so NeverDrawn stays empty.
    for (std::size_t i = 0; i < std::size(needs) && model.Exchange.Every == 0; ++i) {
        bool never = false;
        switch (model.Kind) {
        case TDrawModelKind::Pool: never = neverInPool[i]; break;
        case TDrawModelKind::Chances: never = needs[i] > 0 && model.Chances[i].Billionths == 0; break;
        // A need of 3 against 2 copies is out of reach however many draws are made.
        case TDrawModelKind::Deck: never = needs[i] > model.Copies[i]; break;
        }
        if (never) {
            figures.NeverDrawn += static_cast<char>('A' + i);
        }
    }
    return figures;
}

std::string TargetText(const TTrialSettings& settings, const TTargetFigures& figures, TLanguage language) {
    const TPlanTexts& texts = PlanTextsIn(language);
    std::string lines = std::string(texts.Target) + ShortestText(figures.Target) + "\n";
    lines += texts.Draws;
    if (figures.Draws) {
        lines += IntText(*figures.Draws) + std::string(texts.DrawsUnit) + "\n";
        // One digit count serves both probability lines, so that they can be compared with each
        // other and with the target.
        const int digits = ProbabilityDigits(figures);
        lines += Replaced(texts.ProbabilityAt, "{n}", IntText(*figures.Draws)) +
            SignificantText(*figures.Probability, digits) + "\n";
        // An answer of 0 draws has no count before it, so the second line is left out.
        if (figures.ProbabilityBefore) {
            lines += Replaced(texts.ProbabilityAt, "{n}", IntText(*figures.Draws - 1)) +
                SignificantText(*figures.ProbabilityBefore, digits) + "\n";
        }
    } else {
        lines += std::string(texts.None) + " (" + Reason(settings, figures, texts) + ")\n";
    }
    lines += texts.Expected;
    if (figures.Expected) {
        lines += FigureText(*figures.Expected) + std::string(texts.DrawsUnit) + "\n";
    } else {
        // No answer with every card within reach: the exact sum passed its budget.
        const std::string_view why = figures.NeverDrawn.empty() ? texts.ExpectedOutOfReach : texts.ExpectedNever;
        lines += std::string(texts.None) + " (" + std::string(why) + ")\n";
    }
    if (figures.Budget) {
        const TBudgetPlan& budget = *figures.Budget;
        // Either cost can be missing while the rest of the budget plan is there.
        const auto orNone = [&texts](const std::optional<double>& value) {
            return value ? FigureText(*value) : std::string(texts.None);
        };
        lines += std::string(texts.BudgetDraws) + IntText(budget.BudgetDraws) + std::string(texts.DrawsUnit) + "\n";
        lines += std::string(texts.InBudget) + SignificantText(budget.ProbabilityInBudget) + "\n";
        lines += std::string(texts.TargetCost) + orNone(budget.TargetCost) + "\n";
        lines += std::string(texts.ExpectedCost) + orNone(budget.ExpectedCost) + "\n";
    }
    return lines;
}

std::string TargetJson(const TTrialSettings& settings, const TTargetFigures& figures) {
    TJsonObject json;
    json.Add("total", settings.PoolSize)
        .Add("count_a", settings.NeedA)
        .Add("count_b", settings.NeedB)
        .Add("count_c", settings.NeedC);
    // The model's keys follow the card counts, the same place they have in a run's JSON object.
    AddModelKeys(json, figures.Model);
    json.Add("target", figures.Target)
        .Add("draws", figures.Draws)
        .Add("probability", figures.Probability)
        .Add("probability_before", figures.ProbabilityBefore)
        .Add("expected_draws", figures.Expected);
    // These keys appear only when a budget was computed, while the keys above are added even when
    // their figures are missing.
    if (figures.Budget) {
        json.Add("budget_draws", figures.Budget->BudgetDraws)
            .Add("probability_in_budget", figures.Budget->ProbabilityInBudget)
            .Add("target_cost", figures.Budget->TargetCost)
            .Add("expected_cost", figures.Budget->ExpectedCost);
    }
    return json.Line();
}

std::string CurveCsv(const TTrialSettings& settings, const TDrawModel& model) {
    std::string csv = "draws,exact,ideal\n";
    for (const THitCurvePoint& point : IsPlainPool(model) ? HitCurve(settings) : HitCurve(settings, model)) {
        csv.append(std::to_string(point.Draws)).append(",").append(ShortestText(point.Exact)).append(",");
        // A missing ideal leaves the last field empty but keeps its comma, so each row has three
        // columns.
        csv.append(point.Ideal ? ShortestText(*point.Ideal) : std::string()).append("\n");
    }
    return csv;
}

} // namespace corvanel
