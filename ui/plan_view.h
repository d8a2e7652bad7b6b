// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window's plan: for the main window's pool and needs, the
// fewest draws for a 50, 90 and 99 % chance, the expected draws, the fewest
// for a chance the user types, and the chart of the chance over draw counts.
// The plan takes up to a few tenths of a second and a typed chance up to a
// second, so both are worked out on a pool thread, a newer edit superseding
// an older one; "計算中…" shows while the figures are not yet the current ones.

#include "core/trial_engine.h"
#include "stats/analysis_figures.h"
#include "stats/planner.h"
#include "ui/latest_calculation.h"
#include "ui/plan_chart.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class QLabel;
class QLineEdit;
class QTimer;

namespace corvanel {

using TPlanCalculator = std::function<TDrawPlan(const TTrialSettings&)>;

class TPlanView : public QWidget {
    Q_OBJECT

public:
    explicit TPlanView(QWidget* parent = nullptr);

    // The fields to plan for; the same pool and needs ask nothing new.
    void SetSettings(const TTrialSettings& settings);
    // How numbers are written: the window's locale's separators.
    void SetNumberStyle(const TNumberStyle& style);
    // The run at the fields' draw count, for the chart.
    void ShowRun(const std::optional<TPlanRunMark>& mark);

    // The plan shown, once it is the current fields'.
    const std::optional<TPlanFigures>& Plan() const { return plan_; }
    // The typed chance and its draws, once shown; nothing for bad input.
    const std::optional<TTargetDraws>& Target() const { return target_; }
    bool Pending() const;
    // What works the plan out, on a pool thread (tests slow it down).
    void SetCalculator(TPlanCalculator calculate);
    TPlanChart& Chart() const { return *chart_; }

signals:
    void PlanShown();
    void TargetShown();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct TTargetAsk {
        TTrialSettings Settings{};
        double Target = 0.9;
    };

    void TargetEdited();
    void AskTarget();
    void PlanDone(const TTrialSettings& settings, const std::optional<TDrawPlan>& plan);
    void TargetDone(const TTargetAsk& ask, const std::optional<std::int32_t>& draws, bool failed);
    void ShowPlan();
    void ShowTarget();
    // Every text it sets itself, again: at the start and when the language changes.
    void RetranslateUi();
    QString NeverText() const;
    QString Count(std::int64_t value) const;

    TNumberStyle style_;
    std::optional<TTrialSettings> settings_;
    std::optional<TPlanFigures> plan_;
    bool planFailed_ = false;
    std::optional<double> typed_ = 0.9;
    std::optional<TTargetDraws> target_;
    std::optional<TTrialSettings> targetFor_;
    bool targetFailed_ = false;

    TLatestCalculation<TTrialSettings, TDrawPlan> planJob_;
    TLatestCalculation<TTargetAsk, std::optional<std::int32_t>> targetJob_;
    QTimer* busyTimer_;

    QLineEdit* draws50_;
    QLineEdit* draws90_;
    QLineEdit* draws99_;
    QLineEdit* expected_;
    QLineEdit* targetInput_;
    QLineEdit* targetDraws_;
    QLabel* targetLabel_;
    QLabel* note_;
    TPlanChart* chart_;
};

} // namespace corvanel
