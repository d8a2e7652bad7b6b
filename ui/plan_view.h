// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window's plan: for the main window's needs and the way cards
// are drawn (the pool, typed chances or a deck, with an exchange), the
// fewest draws for a 50, 90 and 99 % chance, the expected draws, the fewest
// for a chance the user types, what a budget buys, where a person's own
// draws stand, and the chart of the chance over draw counts.
// The plan takes up to a few tenths of a second and a typed chance up to a
// second, so both are worked out on a pool thread, a newer edit superseding
// an older one; "計算中…" shows while the figures are not yet the current ones.

#include "core/draw_model.h"
#include "core/trial_engine.h"
#include "stats/analysis_figures.h"
#include "stats/planner.h"
#include "text/number_text.h"
#include "ui/latest_calculation.h"
#include "ui/plan_chart.h"
#include "ui/plan_inputs.h"
#include "ui/seconds_clock.h"

#include <QFutureWatcher>
#include <QWidget>

#include <atomic>
#include <memory>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace corvanel {

// The pool's plan; the other models keep theirs.
using TPlanCalculator = std::function<TDrawPlan(const TTrialSettings&)>;

// What the plan shows beside the levels: the chance at the budget's draw
// count and on both sides of a person's own.
struct TPlanExtras {
    std::optional<double> BudgetChance;
    std::optional<double> MyBefore; // met in fewer draws than the person's
    std::optional<double> MyAt;     // met by the person's draw count
};

// A check of the plan by simulation: a seeded run of the plan's model at
// the target's draw count, beside the exact chance there.
struct TSimulationCheck {
    std::uint32_t Seed = 0;
    TTrialSettings Settings{}; // DrawsPerTrial: the target's draws
    TDrawModel Model;
    std::int32_t Trials = 0; // made; fewer than asked only if stopped
    std::int32_t Hits = 0;
    std::optional<double> Exact;
};

// The corvanel-cli command that makes the same trials and prints them as JSON.
std::string SimulationCommand(const TSimulationCheck& check);

class TPlanView : public QWidget {
    Q_OBJECT

public:
    explicit TPlanView(QWidget* parent = nullptr);
    // A check still running is told to stop; it holds only copies.
    ~TPlanView() override;

    // The fields to plan for; the same pool and needs ask nothing new.
    void SetSettings(const TTrialSettings& settings);
    // How numbers are written: the window's locale's separators.
    void SetNumberStyle(const TNumberStyle& style);
    // The run at the fields' draw count, for the chart.
    void ShowRun(const std::optional<TPlanRunMark>& mark);

    // The plan shown, once it is the current fields' and inputs'.
    const std::optional<TPlanFigures>& Plan() const { return plan_; }
    // The way cards are drawn that the plan shown is for.
    const std::optional<TDrawModel>& PlanModel() const { return planModel_; }
    TPlanInputs& Inputs() const { return *inputs_; }
    // The plan's own rows for the CSV (its model, inputs and figures), in
    // the window's `section,name,value,low,high` layout.
    std::string CsvRows() const;
    // The typed chance and its draws, once shown; nothing for bad input.
    const std::optional<TTargetDraws>& Target() const { return target_; }
    bool Pending() const;
    // What works the plan out, on a pool thread (tests slow it down).
    void SetCalculator(TPlanCalculator calculate);
    TPlanChart& Chart() const { return *chart_; }

    // The simulation check: its seed is read from this clock at the press.
    void SetSeedClock(TSecondsClock clock) { seedClock_ = std::move(clock); }
    void SetCheckTrials(std::int32_t trials) { checkTrials_ = trials; }
    bool Checking() const { return checkRunning_; }
    // The last check's result, while the plan and target are still its own.
    const std::optional<TSimulationCheck>& SimulationCheck() const { return check_; }

signals:
    void PlanShown();
    void TargetShown();
    void SimulationChecked();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct TPlanAsk {
        TTrialSettings Settings{};
        TDrawModel Model;
    };
    struct TTargetAsk {
        TPlanAsk Plan;
        double Target = 0.9;
    };
    struct TExtrasAsk {
        TPlanAsk Plan;
        std::optional<std::int32_t> BudgetDraws;
        std::optional<std::int32_t> MyDraws;
    };

    void TargetEdited();
    void InputsEdited();
    void AskPlan();
    void AskTarget();
    void AskExtras();
    std::optional<TPlanAsk> CurrentAsk() const;
    bool IsCurrent(const TPlanAsk& ask) const;
    std::optional<std::int32_t> BudgetDraws() const;
    void PlanDone(const TPlanAsk& ask, const std::optional<TDrawPlan>& plan);
    void TargetDone(const TTargetAsk& ask, const std::optional<std::int32_t>& draws, bool failed);
    void ExtrasDone(const TExtrasAsk& ask, const std::optional<TPlanExtras>& extras);
    void ShowPlan();
    void ShowTarget();
    void ShowExtras();
    void ShowRunNote();
    void CheckPressed();
    void CancelCheck();
    void CheckDone(std::uint64_t generation, const TSimulationCheck& check);
    void ShowCheck();
    QString Fixed(double value, int decimals) const;
    QString Money(double value) const;
    // Every text it sets itself, again: at the start and when the language changes.
    void RetranslateUi();
    QString NeverText() const;
    QString Count(std::int64_t value) const;

    TNumberStyle style_;
    std::optional<TTrialSettings> settings_;
    std::optional<TPlanFigures> plan_;
    std::optional<TDrawModel> planModel_;
    std::optional<TPlanRunMark> run_;
    std::optional<TExtrasAsk> extrasFor_;
    std::optional<TPlanExtras> extras_;
    bool planFailed_ = false;
    std::optional<double> typed_ = 0.9;
    std::optional<TTargetDraws> target_;
    std::optional<TPlanAsk> targetFor_;
    bool targetFailed_ = false;

    TLatestCalculation<TPlanAsk, TDrawPlan> planJob_;
    TLatestCalculation<TTargetAsk, std::optional<std::int32_t>> targetJob_;
    TLatestCalculation<TExtrasAsk, TPlanExtras> extrasJob_;
    QTimer* busyTimer_;

    TSecondsClock seedClock_ = SystemSeconds;
    std::int32_t checkTrials_ = 1'000'000;
    bool checkRunning_ = false;
    // A check is the newest only while its generation is; older ones are dropped.
    std::uint64_t checkGeneration_ = 0;
    // Stop ends the trials; Dropped, set by an edit, also spares the exact value.
    struct TCheckStop {
        std::atomic<bool> Stop = false;
        std::atomic<bool> Dropped = false;
    };
    std::shared_ptr<TCheckStop> checkStop_;
    QFutureWatcher<std::pair<std::uint64_t, TSimulationCheck>> checkWatcher_;
    std::optional<TSimulationCheck> check_;

    QLineEdit* draws50_;
    QLineEdit* draws90_;
    QLineEdit* draws99_;
    QLineEdit* expected_;
    QLineEdit* targetInput_;
    QLineEdit* targetDraws_;
    QLabel* targetLabel_;
    QLineEdit* budgetDraws_;
    QLineEdit* budgetChance_;
    QLineEdit* targetCost_;
    QLineEdit* averageCost_;
    QLabel* myShare_;
    QPushButton* checkButton_;
    QLineEdit* simulatedShare_;
    QLabel* checkCommand_;
    QLabel* note_;
    TPlanInputs* inputs_;
    TPlanChart* chart_;
};

} // namespace corvanel
