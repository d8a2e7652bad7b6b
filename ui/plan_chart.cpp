// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/plan_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace corvanel {

namespace {

constexpr double Levels[3] = {0.5, 0.9, 0.99};
const QString LevelNames[3] = {QStringLiteral("50 %"), QStringLiteral("90 %"), QStringLiteral("99 %")};

void HideFromLegend(QChart& chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart.legend()->markers(series)) {
        marker->setVisible(false);
    }
}

void Replace(QXYSeries& series, const QList<QPointF>& points) {
    if (series.points() != points) {
        series.replace(points);
    }
}

std::optional<std::int32_t> LevelDraws(const TDrawPlan& plan, std::size_t level) {
    return level == 0 ? plan.Draws50 : level == 1 ? plan.Draws90 : plan.Draws99;
}

} // namespace

TPlanChart::TPlanChart(QWidget* parent) : QChartView(new QChart, parent) {
    QChart* chart = this->chart();
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);

    linearAxis_ = new QValueAxis(this);
    linearAxis_->setLabelFormat(QStringLiteral("%.0f"));
    logAxis_ = new QLogValueAxis(this);
    logAxis_->setBase(10);
    logAxis_->setLabelFormat(QStringLiteral("%.0f"));
    chanceAxis_ = new QValueAxis;
    chanceAxis_->setRange(0, 1);
    chanceAxis_->setTickCount(6);
    chanceAxis_->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(linearAxis_, Qt::AlignBottom);
    chart->addAxis(chanceAxis_, Qt::AlignLeft);
    // The levels and their draw counts, named at their heights on the right
    // where the curve has long reached them: a label in the plot would meet
    // the curve or the run's mark.
    levelAxis_ = new QCategoryAxis;
    levelAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    levelAxis_->setRange(0, 1);
    levelAxis_->setGridLineVisible(false);
    levelAxis_->setLineVisible(false);
    chart->addAxis(levelAxis_, Qt::AlignRight);

    const auto add = [&]<typename TSeries>(TSeries* series, const QString& name) {
        series->setName(name);
        chart->addSeries(series);
        series->attachAxis(linearAxis_);
        series->attachAxis(chanceAxis_);
        return series;
    };
    for (std::size_t level = 0; level < 3; ++level) {
        levelLines_[level] = add(new QLineSeries, LevelNames[level]);
        levelLines_[level]->setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        HideFromLegend(*chart, levelLines_[level]);
    }
    exact_ = add(new QLineSeries, QString());
    exact_->setPen(QPen(QColor(200, 30, 30), 2));
    ideal_ = add(new QLineSeries, QString());
    ideal_->setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
    for (std::size_t level = 0; level < 3; ++level) {
        QScatterSeries* mark = add(new QScatterSeries, LevelNames[level]);
        mark->setMarkerSize(7);
        mark->setColor(QColor(60, 60, 60));
        mark->setBorderColor(QColor(60, 60, 60));
        HideFromLegend(*chart, mark);
        levelMarks_[level] = mark;
    }
    // An axis shows only with a series on it.
    levelAnchor_ = new QLineSeries;
    chart->addSeries(levelAnchor_);
    levelAnchor_->attachAxis(linearAxis_);
    levelAnchor_->attachAxis(levelAxis_);
    HideFromLegend(*chart, levelAnchor_);
    current_ = add(new QLineSeries, QString());
    current_->setPen(QPen(QColor(20, 60, 160), 1, Qt::DashLine));
    interval_ = add(new QLineSeries, QString());
    interval_->setPen(QPen(QColor(20, 60, 160), 3));
    HideFromLegend(*chart, interval_);
    estimate_ = add(new QScatterSeries, QString());
    estimate_->setMarkerSize(9);
    estimate_->setColor(QColor(20, 60, 160));
    RetranslateUi();
}

void TPlanChart::RetranslateUi() {
    chart()->setTitle(tr("引く回数と当たりの確率"));
    setAccessibleName(tr("必要な回数のグラフ"));
    linearAxis_->setTitleText(tr("1回の試行で引く回数"));
    logAxis_->setTitleText(tr("1回の試行で引く回数 (対数)"));
    chanceAxis_->setTitleText(tr("当たりの確率"));
    exact_->setName(tr("厳密値"));
    ideal_->setName(tr("理想値 (1/N)"));
    interval_->setName(tr("95%信頼区間"));
    estimate_->setName(tr("推定値 (95%信頼区間)"));
    ShowAgain();
}

// The level labels, the current draw count and the description, in the
// present language and number style.
void TPlanChart::ShowAgain() {
    const std::optional<TDrawPlan> plan = plan_; // ShowPlan clears plan_ first
    ShowPlan(plan ? &*plan : nullptr);
    ShowRun(run_);
}

void TPlanChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QChartView::changeEvent(event);
}

QString TPlanChart::Count(std::int64_t value) const {
    return QString::fromStdString(CountText(value, style_));
}

QString TPlanChart::Probability(double value) const {
    return QString::fromStdString(ProbabilityText(value, style_));
}

void TPlanChart::SetNumberStyle(const TNumberStyle& style) {
    style_ = style;
    ShowAgain();
}

// Qt Charts draws a series on one x axis: a change of axis moves them all.
void TPlanChart::UseAxis(bool logarithmic) {
    if (logarithmic == logarithmic_) {
        return;
    }
    logarithmic_ = logarithmic;
    QAbstractAxis* from = logarithmic ? static_cast<QAbstractAxis*>(linearAxis_) : logAxis_;
    QAbstractAxis* to = logarithmic ? static_cast<QAbstractAxis*>(logAxis_) : linearAxis_;
    chart()->removeAxis(from);
    from->setParent(this); // removeAxis gives it back without an owner
    chart()->addAxis(to, Qt::AlignBottom);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(to);
    }
}

void TPlanChart::ShowPlan(const TDrawPlan* plan) {
    plan_.reset();
    if (plan != nullptr) {
        plan_ = *plan;
    }
    UseAxis(plan != nullptr && plan->Spacing == TCurveSpacing::Logarithmic);
    // A logarithmic axis has no place for 0 draws.
    const double first = logarithmic_ ? 1.0 : 0.0;
    QList<QPointF> exact, ideal;
    if (plan_) {
        for (const THitCurvePoint& point : plan_->Curve) {
            if (point.Draws < first) {
                continue;
            }
            exact.append({static_cast<double>(point.Draws), point.Exact});
            if (point.Ideal) {
                ideal.append({static_cast<double>(point.Draws), *point.Ideal});
            }
        }
    }
    Replace(*exact_, exact);
    Replace(*ideal_, ideal);
    FitDrawsAxis();
    Describe();
}

// Each level: its mark on the curve, a line down to its draw count and one
// across to its name on the right.
void TPlanChart::ShowLevels() {
    const double first = logarithmic_ ? 1.0 : 0.0;
    const double last = logarithmic_ ? logAxis_->max() : linearAxis_->max();
    QStringList names;
    for (std::size_t level = 0; level < 3; ++level) {
        const std::optional<std::int32_t> draws = plan_ ? LevelDraws(*plan_, level) : std::nullopt;
        QList<QPointF> line, mark;
        if (draws && *draws >= first) {
            const auto x = static_cast<double>(*draws);
            line = {{x, 0}, {x, Levels[level]}, {last, Levels[level]}};
            mark = {{x, Levels[level]}};
        }
        names.append(draws ? tr("%1: %2 回").arg(LevelNames[level], Count(*draws))
                           : tr("%1: 届かない").arg(LevelNames[level]));
        Replace(*levelLines_[level], line);
        Replace(*levelMarks_[level], mark);
    }
    if (!plan_) {
        names.clear();
    }
    if (levelAxis_->categoriesLabels() != names) {
        for (const QString& label : levelAxis_->categoriesLabels()) {
            levelAxis_->remove(label);
        }
        levelAxis_->setStartValue(0);
        for (std::size_t level = 0; level < static_cast<std::size_t>(names.size()); ++level) {
            levelAxis_->append(names[static_cast<qsizetype>(level)], Levels[level]);
        }
        levelAxis_->setRange(0, 1);
    }
}

void TPlanChart::ShowRun(const std::optional<TPlanRunMark>& mark) {
    run_ = mark;
    const double first = logarithmic_ ? 1.0 : 0.0;
    QList<QPointF> current, interval, estimate;
    if (run_ && run_->Draws >= first) {
        const auto x = static_cast<double>(run_->Draws);
        current = {{x, 0}, {x, 1}};
        if (run_->Ratio) {
            interval = {{x, run_->Low}, {x, run_->High}};
            estimate = {{x, *run_->Ratio}};
        }
    }
    Replace(*current_, current);
    Replace(*interval_, interval);
    Replace(*estimate_, estimate);
    current_->setName(run_ ? tr("今の回数 (%1 回)").arg(Count(run_->Draws)) : tr("今の回数"));
    FitDrawsAxis();
    Describe();
}

// From 0 (or 1) to the curve's end, or further to the current draw count.
void TPlanChart::FitDrawsAxis() {
    double last = 1;
    if (plan_ && !plan_->Curve.empty()) {
        last = std::max(last, static_cast<double>(plan_->Curve.back().Draws));
    }
    if (run_) {
        last = std::max(last, static_cast<double>(run_->Draws));
    }
    if (logarithmic_) {
        const double top = std::pow(10.0, std::ceil(std::log10(std::max(last, 10.0))));
        if (logAxis_->min() != 1 || logAxis_->max() != top) {
            logAxis_->setRange(1, top);
        }
    } else if (linearAxis_->min() != 0 || linearAxis_->max() < last || linearAxis_->max() > last * 1.5 + 10) {
        linearAxis_->setRange(0, last);
        linearAxis_->applyNiceNumbers();
    }
    ShowLevels();
}

void TPlanChart::Describe() {
    QStringList parts;
    if (plan_) {
        for (std::size_t level = 0; level < 3; ++level) {
            const std::optional<std::int32_t> draws = LevelDraws(*plan_, level);
            parts.append(draws ? tr("%1 に %2 回").arg(LevelNames[level], Count(*draws))
                               : tr("%1 には届かない").arg(LevelNames[level]));
        }
        if (logarithmic_) {
            parts.append(tr("横軸は対数"));
        }
    }
    if (run_) {
        QString now = tr("今の回数 %1 回").arg(Count(run_->Draws));
        if (run_->Ratio) {
            now += tr("、推定値 %1 (95%信頼区間 %2〜%3)")
                       .arg(Probability(*run_->Ratio), Probability(run_->Low), Probability(run_->High));
        }
        parts.append(now);
    }
    setAccessibleDescription(parts.isEmpty() ? tr("計算中") : tr("当たりの確率: ") + parts.join(tr("、")));
}

} // namespace corvanel
