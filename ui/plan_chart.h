// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The plan's chart: the exact hit probability against the draw count (the
// program's mapping solid, the ideal 1/N one dashed) from 0 to about its
// 99.9 % point, on a logarithmic x axis where that range is wide, with the
// 50/90/99 % levels and their draw counts marked (named on the right, clear of
// the curve), and the current draw count
// with the run's estimate and its interval there. Its accessible description
// says the same in words.

#include "stats/analysis_figures.h"
#include "stats/planner.h"
#include "text/number_text.h"

#include <QChartView>

#include <array>
#include <cstdint>
#include <optional>

class QCategoryAxis;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;

namespace corvanel {

// The run at its draw count, for the plan's chart.
struct TPlanRunMark {
    std::int32_t Draws = 0;
    // The run's estimate and its interval, when the run was made with the
    // plan's pool and needs at this draw count.
    std::optional<double> Ratio;
    double Low = 0;
    double High = 1;
};

class TPlanChart : public QChartView {
    Q_OBJECT

public:
    explicit TPlanChart(QWidget* parent = nullptr);

    // Nothing clears the chart (while the plan is being worked out). The
    // ideal 1/N curve belongs to the pool alone.
    void ShowPlan(const TDrawPlan* plan, bool withIdeal = true);
    // runIsPools: the run has an estimate, but for the pool, not the plan's model.
    void ShowRun(const std::optional<TPlanRunMark>& mark, bool runIsPools = false);
    // The draw count a budget buys and the one a person needed, as lines.
    void ShowMarks(std::optional<std::int32_t> budgetDraws, std::optional<std::int32_t> myDraws);
    void SetNumberStyle(const TNumberStyle& style);

    QLineSeries* ExactSeries() const { return exact_; }
    QLineSeries* IdealSeries() const { return ideal_; }
    QLineSeries* BudgetSeries() const { return budget_; }
    QLineSeries* MineSeries() const { return mine_; }
    // The level names shown on the right: those that have room.
    QStringList LevelLabels() const;
    bool LogarithmicDraws() const { return logarithmic_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Every text it sets itself, again: at the start and when the language changes.
    void RetranslateUi();
    void ShowAgain();
    void UseAxis(bool logarithmic);
    void FitDrawsAxis();
    void ShowLevels();
    void ShowMarkLines();
    // Where a draw count goes on the x axis: nothing where the axis has no
    // place for it (0 on a logarithmic one).
    std::optional<double> DrawsX(double draws) const;
    void Describe();
    QString Count(std::int64_t value) const;
    QString Probability(double value) const;

    TNumberStyle style_;
    std::optional<TDrawPlan> plan_;
    std::optional<TPlanRunMark> run_;
    bool runIsPools_ = false;
    bool withIdeal_ = true;
    std::optional<std::int32_t> budgetDraws_;
    std::optional<std::int32_t> myDraws_;
    bool logarithmic_ = false;

    QLineSeries* exact_;
    QLineSeries* ideal_;
    std::array<QLineSeries*, 3> levelLines_{};
    std::array<QScatterSeries*, 3> levelMarks_{};
    QCategoryAxis* levelAxis_;
    QLineSeries* levelAnchor_;
    QLineSeries* current_;
    QLineSeries* interval_;
    QScatterSeries* estimate_;
    QLineSeries* budget_;
    QLineSeries* mine_;
    QValueAxis* linearAxis_;
    QLogValueAxis* logAxis_;
    QValueAxis* chanceAxis_;
};

} // namespace corvanel
