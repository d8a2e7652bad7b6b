// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What --target and --curve write: exact figures over draw counts, no trials.

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "stats/model_planner.h"
#include "text/language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace corvanel {

// The answer to --target for one set of fields and a draw model
// (DrawsPerTrial ignored).
struct TTargetFigures {
    double Target = 1;
    TDrawModel Model;
    std::optional<std::int32_t> Draws;       // FewestDrawsFor
    std::optional<double> Probability;       // at Draws
    std::optional<double> ProbabilityBefore; // at Draws - 1, when Draws > 0
    std::optional<double> Expected;          // ExpectedDraws
    std::string NeverDrawn;                  // needed cards that never come often enough: "C", "BC"
    std::optional<TBudgetPlan> Budget;       // with --cost and --budget
};

// `costAndBudget`: one draw's cost and the currency at hand, for the budget's lines.
TTargetFigures ComputeTargetFigures(const TTrialSettings& settings, double target, const TDrawModel& model = {},
                                    std::optional<std::pair<double, double>> costAndBudget = std::nullopt);

// The text lines, in the program's language unless English is asked for.
std::string TargetText(const TTrialSettings& settings, const TTargetFigures& figures,
                       TLanguage language = TLanguage::Japanese);

// One JSON object and a newline; doubles in their shortest round-trip form.
std::string TargetJson(const TTrialSettings& settings, const TTargetFigures& figures);

// The header draws,exact,ideal and HitCurve's rows, locale-free.
std::string CurveCsv(const TTrialSettings& settings, const TDrawModel& model = {});

} // namespace corvanel
