// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/plan_chart.h"

#include "ui/chart_parts.h"
#include "ui/language.h"

#include <QCategoryAxis>
#include <QChart>
#include <QEvent>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvanel {

namespace {

constexpr double Levels[3] = {0.5, 0.9, 0.99};
const QString LevelNames[3] = {QStringLiteral("50 %"), QStringLiteral("90 %"), QStringLiteral("99 %")};

void HideFromLegend(QChart& chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart.legend()->markers(series)) {
        marker->setVisible(false);
    }
}

std::optional<std::int32_t> LevelDraws(const TDrawPlan& plan, std::size_t level) {
    return level == 0 ? plan.Draws50 : level == 1 ? plan.Draws90 : plan.Draws99;
}

// No trial draws more than this: the axis stops there.
constexpr double MaxDraws = std::numeric_limits<std::int32_t>::max();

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
    budget_ = add(new QLineSeries, QString());
    budget_->setPen(QPen(QColor(0, 130, 60), 2, Qt::DashDotLine));
    mine_ = add(new QLineSeries, QString());
    mine_->setPen(QPen(QColor(170, 90, 0), 2, Qt::DotLine));
    chart->setLocalizeNumbers(true);
    RetranslateUi();
}

void TPlanChart::RetranslateUi() {
    chart()->setTitle(tr("引く回数と当たりの確率"));
    setAccessibleName(tr("必要な回数のグラフ"));
    linearAxis_->setTitleText(tr("1回の試行で引く回数"));
    logAxis_->setTitleText(tr("1回の試行で引く回数 (対数)"));
    chanceAxis_->setTitleText(tr("当たりの確率"));
    exact_->setName(tr("厳密な確率"));
    ideal_->setName(tr("理想の確率 (1/N)"));
    interval_->setName(tr("95%信頼区間"));
    estimate_->setName(tr("推定値 (95%信頼区間)"));
    ShowAgain();
}

// The level labels, the current draw count and the description, in the
// present language and number style.
void TPlanChart::ShowAgain() {
    const std::optional<TDrawPlan> plan = plan_; // ShowPlan clears plan_ first
    ShowPlan(plan ? &*plan : nullptr, withIdeal_);
    ShowRun(run_, runIsPools_);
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
    // The axes' numbers in the window's locale, grouped as the figures are.
    if (chart()->locale() != locale()) {
        chart()->setLocale(locale());
    }
    ShowAgain();
}

void TPlanChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    FitDrawsAxis(); // the ticks and level names that have room
}

std::optional<double> TPlanChart::DrawsX(double draws) const {
    if (logarithmic_ && !(draws >= 1)) {
        return std::nullopt; // a logarithmic axis has no place for 0
    }
    return draws;
}

// Qt Charts draws a series on one x axis: a change of axis moves them all.
void TPlanChart::UseAxis(bool logarithmic) {
    if (logarithmic == logarithmic_) {
        return;
    }
    logarithmic_ = logarithmic;
    // Nothing at 0 may reach a logarithmic axis, even for a moment.
    for (QAbstractSeries* series : chart()->series()) {
        if (auto* xy = qobject_cast<QXYSeries*>(series)) {
            xy->clear();
        }
    }
    QAbstractAxis* from = logarithmic ? static_cast<QAbstractAxis*>(linearAxis_) : logAxis_;
    QAbstractAxis* to = logarithmic ? static_cast<QAbstractAxis*>(logAxis_) : linearAxis_;
    chart()->removeAxis(from);
    from->setParent(this); // removeAxis gives it back without an owner
    chart()->addAxis(to, Qt::AlignBottom);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(to);
    }
}

void TPlanChart::ShowPlan(const TDrawPlan* plan, bool withIdeal) {
    withIdeal_ = withIdeal;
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
            if (point.Ideal && withIdeal) {
                ideal.append({static_cast<double>(point.Draws), *point.Ideal});
            }
        }
    }
    // Where every need is 0 the curve is one point at 1: draw it as a line.
    const auto widen = [first](QList<QPointF>& points) {
        if (points.size() == 1) {
            points.append({std::max(first, points.front().x()) + 10, points.front().y()});
        }
    };
    widen(exact);
    widen(ideal);
    Replace(*exact_, exact);
    Replace(*ideal_, ideal);
    for (QLegendMarker* marker : chart()->legend()->markers(ideal_)) {
        marker->setVisible(!ideal.isEmpty());
    }
    FitDrawsAxis();
    ShowRun(run_, runIsPools_);
}

// Each level: its mark on the curve, a line down to its draw count and one
// across to its name on the right. A name too close to the one above it is
// left out (99 % and 90 % meet on a short chart); its draw count is among
// the figures and in the description.
void TPlanChart::ShowLevels() {
    const double last = logarithmic_ ? logAxis_->max() : linearAxis_->max();
    const double plotHeight = chart()->plotArea().height();
    const double lineHeight = levelAxis_->labelsFont().pointSizeF() > 0
        ? QFontMetricsF(levelAxis_->labelsFont(), this).height()
        : fontMetrics().height();
    QList<std::pair<QString, double>> names;
    for (std::size_t level = 0; level < 3; ++level) {
        const std::optional<std::int32_t> draws = plan_ ? LevelDraws(*plan_, level) : std::nullopt;
        const std::optional<double> x = draws ? DrawsX(*draws) : std::nullopt;
        QList<QPointF> line, mark;
        if (x) {
            line = {{*x, 0}, {*x, Levels[level]}, {last, Levels[level]}};
            mark = {{*x, Levels[level]}};
        }
        Replace(*levelLines_[level], line);
        Replace(*levelMarks_[level], mark);
        if (plan_ && draws) {
            names.append({LevelNames[level], Levels[level]});
        }
    }
    // From the top: 99 % keeps its name, a lower one too close to it gives way.
    QStringList labels;
    QList<double> heights;
    double above = 2;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        if (plotHeight > 0 && (above - names[i].second) * plotHeight < lineHeight) {
            continue;
        }
        labels.prepend(names[i].first);
        heights.prepend(names[i].second);
        above = names[i].second;
    }
    if (levelAxis_->categoriesLabels() != labels) {
        for (const QString& label : levelAxis_->categoriesLabels()) {
            levelAxis_->remove(label);
        }
        levelAxis_->setStartValue(0);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            levelAxis_->append(labels[i], heights[i]);
        }
        levelAxis_->setRange(0, 1);
    }
}

QStringList TPlanChart::LevelLabels() const {
    return levelAxis_->categoriesLabels();
}

void TPlanChart::ShowMarks(std::optional<std::int32_t> budgetDraws, std::optional<std::int32_t> myDraws) {
    if (budgetDraws_ == budgetDraws && myDraws_ == myDraws) {
        return;
    }
    budgetDraws_ = budgetDraws;
    myDraws_ = myDraws;
    FitDrawsAxis();
    Describe();
}

void TPlanChart::ShowMarkLines() {
    const auto line = [this](QLineSeries& series, std::optional<std::int32_t> draws) {
        const std::optional<double> x = draws ? DrawsX(*draws) : std::nullopt;
        Replace(series, x ? QList<QPointF>{{*x, 0}, {*x, 1}} : QList<QPointF>{});
    };
    line(*budget_, budgetDraws_);
    line(*mine_, myDraws_);
    budget_->setName(budgetDraws_ ? tr("予算で引ける回数 (%1 回)").arg(Count(*budgetDraws_)) : QString());
    mine_->setName(myDraws_ ? tr("自分の回数 (%1 回)").arg(Count(*myDraws_)) : QString());
    for (QLineSeries* series : {budget_, mine_}) {
        for (QLegendMarker* marker : chart()->legend()->markers(series)) {
            marker->setVisible(!series->points().isEmpty());
        }
    }
}

void TPlanChart::ShowRun(const std::optional<TPlanRunMark>& mark, bool runIsPools) {
    run_ = mark;
    runIsPools_ = runIsPools;
    const std::optional<double> x = run_ ? DrawsX(run_->Draws) : std::nullopt;
    QList<QPointF> current, interval, estimate;
    if (x) {
        current = {{*x, 0}, {*x, 1}};
        if (run_->Ratio) {
            interval = {{*x, run_->Low}, {*x, run_->High}};
            estimate = {{*x, *run_->Ratio}};
        }
    }
    Replace(*current_, current);
    Replace(*interval_, interval);
    Replace(*estimate_, estimate);
    current_->setName(!run_            ? tr("今の回数")
                          : runIsPools ? tr("今の回数 (%1 回、実行は総数から)").arg(Count(run_->Draws))
                                       : tr("今の回数 (%1 回)").arg(Count(run_->Draws)));
    // The estimate's legend entry only with an estimate drawn.
    for (QLegendMarker* marker : chart()->legend()->markers(estimate_)) {
        marker->setVisible(!estimate.isEmpty());
    }
    FitDrawsAxis();
    Describe();
}

// From 0 (or 1) to the curve's end, or further to the marked draw counts,
// never past the largest count; as many ticks as their labels have room for.
void TPlanChart::FitDrawsAxis() {
    double last = 1;
    if (plan_ && !plan_->Curve.empty()) {
        last = std::max(last, static_cast<double>(plan_->Curve.back().Draws));
    }
    for (const std::optional<std::int32_t>& draws :
         {run_ ? std::optional<std::int32_t>(run_->Draws) : std::nullopt, budgetDraws_, myDraws_}) {
        if (draws) {
            last = std::max(last, static_cast<double>(*draws));
        }
    }
    last = std::min(std::max(last, 10.0), MaxDraws);
    const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() * 0.7;
    const QFontMetricsF metrics(linearAxis_->labelsFont(), this);
    const double labelWidth = metrics.horizontalAdvance(chart()->locale().toString(MaxDraws, 'f', 0)) * 1.3;
    const double labels = std::max(2.0, std::floor(plotWidth / std::max(labelWidth, 1.0)));
    if (logarithmic_) {
        // A power of ten per label, or of 100 or 1000 where they would crowd.
        const double decades = std::ceil(std::log10(last));
        const double perLabel = std::max(1.0, std::ceil((decades + 1) / labels));
        const double base = std::pow(10.0, perLabel);
        const double top = std::min(std::pow(base, std::ceil(decades / perLabel)), MaxDraws);
        if (logAxis_->base() != base) {
            logAxis_->setBase(base);
        }
        if (logAxis_->min() != 1 || logAxis_->max() != top) {
            logAxis_->setRange(1, top);
        }
    } else {
        const double step = std::max(1.0, RoundTickStep(last, labels - 1).Step);
        const double top = std::min(std::ceil(last / step) * step, MaxDraws);
        if (linearAxis_->tickType() != QValueAxis::TicksDynamic) {
            linearAxis_->setTickType(QValueAxis::TicksDynamic);
            linearAxis_->setTickAnchor(0);
        }
        if (linearAxis_->tickInterval() != step) {
            linearAxis_->setTickInterval(step);
        }
        if (linearAxis_->min() != 0 || linearAxis_->max() != top) {
            linearAxis_->setRange(0, top);
        }
    }
    ShowLevels();
    ShowMarkLines();
    FitLegend(*chart(), width());
}

void TPlanChart::Describe() {
    QStringList parts;
    if (plan_) {
        for (std::size_t level = 0; level < 3; ++level) {
            const std::optional<std::int32_t> draws = LevelDraws(*plan_, level);
            parts.append(draws ? tr("%1 に %2 回", nullptr, NumerusOf(*draws)).arg(LevelNames[level], Count(*draws))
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
        } else if (runIsPools_) {
            now += tr("、実行の推定値は総数から (1/N) の引き方のもので、このグラフの引き方のものではありません");
        }
        parts.append(now);
    }
    if (budgetDraws_) {
        parts.append(tr("予算で引ける回数 %1 回").arg(Count(*budgetDraws_)));
    }
    if (myDraws_) {
        parts.append(tr("自分の回数 %1 回").arg(Count(*myDraws_)));
    }
    setAccessibleDescription(parts.isEmpty() ? tr("計算中") : tr("当たりの確率: ") + parts.join(tr("、")));
}

} // namespace corvanel
