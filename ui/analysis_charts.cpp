// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis_charts.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace corvanel {

namespace {

QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Animations would repaint for a while after every update.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

template <typename TSeries>
TSeries* AddSeries(QChart& chart, const QString& name, QAbstractAxis& x, QAbstractAxis& y) {
    auto* series = new TSeries;
    series->setName(name);
    chart.addSeries(series);
    series->attachAxis(&x);
    series->attachAxis(&y);
    return series;
}

// A chart is a few hundred pixels wide: more points than that only cost time.
constexpr std::size_t MaxShownPoints = 300;

std::vector<TConvergencePoint> DisplayedPoints(std::vector<TConvergencePoint> points) {
    if (points.size() <= MaxShownPoints) {
        return points;
    }
    const std::size_t stride = (points.size() + MaxShownPoints - 1) / MaxShownPoints;
    std::vector<TConvergencePoint> shown;
    for (std::size_t i = 0; i < points.size(); i += stride) {
        shown.push_back(points[i]);
    }
    if (shown.back().Trials != points.back().Trials) {
        shown.push_back(points.back());
    }
    return shown;
}

// A new list redraws and may lay the chart out again: skip it when nothing moved.
void Replace(QXYSeries& series, const QList<QPointF>& points) {
    if (series.points() != points) {
        series.replace(points);
    }
}

QString Decimal(double value, int digits = 6) {
    return QString::number(value, 'g', digits);
}

const QString CardNames[3] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};

} // namespace

// The chart goes to the constructor: setChart() would leave the view's own
// first chart without an owner.
TConvergenceChart::TConvergenceChart(QWidget* parent)
    : QChartView(NewChart(QStringLiteral("割合の収束")), parent) {
    QChart* chart = this->chart();
    setAccessibleName(QStringLiteral("割合の収束グラフ"));

    trialsAxis_ = new QLogValueAxis;
    trialsAxis_->setBase(10);
    trialsAxis_->setLabelFormat(QStringLiteral("%g"));
    trialsAxis_->setTitleText(QStringLiteral("試行数"));
    trialsAxis_->setRange(1, 10);
    ratioAxis_ = new QValueAxis;
    ratioAxis_->setTitleText(QStringLiteral("当たりの割合"));
    ratioAxis_->setRange(0, 1);
    chart->addAxis(trialsAxis_, Qt::AlignBottom);
    chart->addAxis(ratioAxis_, Qt::AlignLeft);

    // The band's edges feed the area series; only the area is shown.
    upper_ = new QLineSeries(this);
    lower_ = new QLineSeries(this);
    band_ = new QAreaSeries(upper_, lower_);
    band_->setName(QStringLiteral("95%信頼区間"));
    band_->setColor(QColor(90, 140, 220, 70));
    band_->setBorderColor(QColor(90, 140, 220, 120));
    chart->addSeries(band_);
    band_->attachAxis(trialsAxis_);
    band_->attachAxis(ratioAxis_);

    ratio_ = AddSeries<QLineSeries>(*chart, QStringLiteral("推定値"), *trialsAxis_, *ratioAxis_);
    ratio_->setColor(QColor(20, 60, 160));
    exactLine_ = AddSeries<QLineSeries>(*chart, QStringLiteral("厳密値"), *trialsAxis_, *ratioAxis_);
    exactLine_->setPen(QPen(QColor(200, 30, 30), 2));
    idealLine_ = AddSeries<QLineSeries>(*chart, QStringLiteral("理想値 (1/N)"), *trialsAxis_, *ratioAxis_);
    idealLine_->setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    limitLine_ = AddSeries<QLineSeries>(*chart, tr("実行の極限"), *trialsAxis_, *ratioAxis_);
    limitLine_->setPen(QPen(QColor(150, 60, 170), 2, Qt::DashDotLine));
    changes_ = AddSeries<QScatterSeries>(*chart, QStringLiteral("設定の変更"), *trialsAxis_, *ratioAxis_);
    changes_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    changes_->setMarkerSize(11);
    changes_->setColor(QColor(230, 140, 0));
}

void TConvergenceChart::Show(const TRunFigures& run, const std::optional<TExactFigures>& exact) {
    const std::vector<TConvergencePoint> points = DisplayedPoints(run.Points());
    QList<QPointF> ratio, upper, lower;
    ratio.reserve(static_cast<qsizetype>(points.size()));
    upper.reserve(static_cast<qsizetype>(points.size()));
    lower.reserve(static_cast<qsizetype>(points.size()));
    // The first trials' intervals span nearly all of [0, 1]; the axis fits the rest.
    const std::int64_t settled = points.empty() ? 0 : std::max<std::int64_t>(points.front().Trials, 10);
    double low = 1, high = 0;
    for (const TConvergencePoint& point : points) {
        const auto x = static_cast<double>(point.Trials);
        ratio.append({x, point.Ratio});
        upper.append({x, point.High});
        lower.append({x, point.Low});
        if (point.Trials >= settled || &point == &points.back()) {
            low = std::min(low, point.Low);
            high = std::max(high, point.High);
        }
    }
    ratio_->replace(ratio);
    upper_->replace(upper);
    lower_->replace(lower);

    QList<QPointF> marks;
    for (const TSettingsChange& change : run.Changes()) {
        marks.append({static_cast<double>(change.Trials), change.Ratio});
    }
    Replace(*changes_, marks);

    const double first = points.empty() ? 1.0 : static_cast<double>(points.front().Trials);
    const double last = points.empty() ? 10.0 : std::max(static_cast<double>(points.back().Trials), first * 10);
    const double lineEnd = std::pow(10.0, std::ceil(std::log10(last)));
    const auto flatLine = [&](QLineSeries& line, std::optional<double> value) {
        Replace(line, value ? QList<QPointF>{{first, *value}, {lineEnd, *value}} : QList<QPointF>{});
        if (value) {
            low = std::min(low, *value);
            high = std::max(high, *value);
        }
    };
    flatLine(*exactLine_, exact ? std::optional<double>(exact->Probability) : std::nullopt);
    flatLine(*idealLine_, exact ? exact->Ideal : std::nullopt);
    flatLine(*limitLine_, limit_);
    // Six entries do not fit the legend: the run's limit and the settings'
    // changes show only when there are some.
    const auto showInLegend = [this](QAbstractSeries& series, bool shown) {
        for (QLegendMarker* marker : chart()->legend()->markers(&series)) {
            if (marker->isVisible() != shown) {
                marker->setVisible(shown);
            }
        }
    };
    showInLegend(*limitLine_, limit_.has_value());
    showInLegend(*changes_, !marks.isEmpty());
    if (low > high) {
        low = 0;
        high = 1;
    }
    // Axes move in coarse steps: a new range lays the whole chart out again,
    // which costs far more than new points.
    const double step = std::pow(10.0, std::ceil(std::log10(std::max(high - low, 1e-3))) - 1);
    const double bottom = std::max(0.0, std::floor(low / step - 0.5) * step);
    const double top = std::min(1.0, std::ceil(high / step + 0.5) * step);
    if (ratioAxis_->min() != bottom || ratioAxis_->max() != top) {
        ratioAxis_->setRange(bottom, top);
    }
    const double right = std::pow(10.0, std::ceil(std::log10(last)));
    if (trialsAxis_->min() != first || trialsAxis_->max() != right) {
        trialsAxis_->setRange(first, right);
    }

    QString description = QStringLiteral("試行数 %1 まで").arg(run.Trials());
    if (!points.empty()) {
        const TConvergencePoint& now = points.back();
        description += QStringLiteral("、推定値 %1、95%%信頼区間 %2〜%3")
                           .arg(Decimal(now.Ratio), Decimal(now.Low), Decimal(now.High));
    }
    if (exact) {
        description += QStringLiteral("、厳密値 %1").arg(Decimal(exact->Probability));
    }
    if (limit_) {
        description += tr("、実行の極限 %1").arg(Decimal(*limit_));
    }
    if (run.MixedSettings()) {
        description += QStringLiteral("、設定の変更 %1 回").arg(run.ChangeCount());
    }
    setAccessibleDescription(description);
}

TCountsChart::TCountsChart(QWidget* parent)
    : QChartView(NewChart(QStringLiteral("1回の試行で引いた枚数 (実線: 実測、破線: 厳密)")), parent) {
    QChart* chart = this->chart();
    setAccessibleName(QStringLiteral("枚数の分布グラフ"));

    countAxis_ = new QValueAxis;
    countAxis_->setTitleText(QStringLiteral("枚数"));
    countAxis_->setLabelFormat(QStringLiteral("%d"));
    countAxis_->setTickType(QValueAxis::TicksDynamic);
    countAxis_->setTickAnchor(0);
    countAxis_->setTickInterval(1);
    countAxis_->setRange(-0.5, 4.5);
    shareAxis_ = new QValueAxis;
    shareAxis_->setTitleText(QStringLiteral("試行の割合"));
    shareAxis_->setLabelFormat(QStringLiteral("%.3g"));
    chart->addAxis(countAxis_, Qt::AlignBottom);
    chart->addAxis(shareAxis_, Qt::AlignLeft);

    const QColor colors[3] = {QColor(200, 40, 40), QColor(30, 120, 40), QColor(40, 70, 200)};
    for (int card = 0; card < 3; ++card) {
        TCardSeries& series = cards_[card];
        series.Exact = AddSeries<QLineSeries>(*chart, CardNames[card] + QStringLiteral(" 厳密"),
                                              *countAxis_, *shareAxis_);
        series.Exact->setPen(QPen(colors[card], 1.5, Qt::DashLine));
        // One legend entry per card: the title says which mark is which.
        for (QLegendMarker* marker : chart->legend()->markers(series.Exact)) {
            marker->setVisible(false);
        }
        // A line with its points shown: a scatter series would make an item of every point.
        series.Seen = AddSeries<QLineSeries>(*chart, CardNames[card], *countAxis_, *shareAxis_);
        series.Seen->setPen(QPen(colors[card], 1));
        series.Seen->setPointsVisible(true);
        series.Seen->setMarkerSize(6);
    }
}

void TCountsChart::Show(const TRunFigures& run, const std::optional<TExactFigures>& exact) {
    const TCountHistogram* histograms[3] = {&run.CountsOfA(), &run.CountsOfB(), &run.CountsOfC()};
    double left = 0, right = 1, top = 0;
    bool any = false;
    const auto widen = [&](double x, double y) {
        left = any ? std::min(left, x) : x;
        right = any ? std::max(right, x) : x;
        any = true;
        top = std::max(top, y);
    };
    QString description;
    for (int card = 0; card < 3; ++card) {
        const TCountHistogram& histogram = *histograms[card];
        QList<QPointF> seen;
        double mean = 0;
        for (const auto& [count, trials] : histogram.Counts()) {
            const double share = static_cast<double>(trials) / static_cast<double>(histogram.Total());
            seen.append({static_cast<double>(count), share});
            mean += static_cast<double>(count) * share;
            widen(count, share);
        }
        Replace(*cards_[card].Seen, seen);

        QList<QPointF> line;
        if (exact) {
            const TCountDistribution& distribution = exact->Cards[static_cast<std::size_t>(card)];
            double k = distribution.First;
            for (const double probability : distribution.Probabilities) {
                line.append({k, probability});
                widen(k, probability);
                k += distribution.Step;
            }
        }
        Replace(*cards_[card].Exact, line);
        if (histogram.Total() > 0) {
            description += QStringLiteral("%1%2 の平均 %3枚")
                               .arg(description.isEmpty() ? QString() : QStringLiteral("、"),
                                    CardNames[card], Decimal(mean, 4));
        }
    }
    if (right - left < 4) {
        right = left + 4;
    }
    // Whole counts on the ticks: a step of 1, 2 or 5 times a power of ten.
    // Long numbers get fewer ticks, or their labels are cut short.
    const double ticks = right >= 10000 ? 3 : 8;
    double step = 1;
    while ((right - left) / step > ticks) {
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        step *= mantissa < 1.5 ? 2 : mantissa < 3 ? 2.5 : 2;
    }
    // A wide range with the old, small step would make a tick of every count:
    // widen the step before the range, narrow it after.
    const bool widerStep = step > countAxis_->tickInterval();
    if (widerStep) {
        countAxis_->setTickInterval(step);
    }
    if (countAxis_->min() != left - 0.5 || countAxis_->max() != right + 0.5) {
        countAxis_->setRange(left - 0.5, right + 0.5);
    }
    if (!widerStep) {
        countAxis_->setTickInterval(step);
    }
    // Rounded up to one digit, so the axis keeps still as the shares settle;
    // a wide distribution gives each count only a tiny share.
    double shareTop = 1.0;
    if (top > 0) {
        const double unit = std::pow(10.0, std::floor(std::log10(top * 1.05)));
        shareTop = std::min(1.0, std::ceil(top * 1.05 / unit) * unit);
    }
    if (shareAxis_->max() != shareTop) {
        shareAxis_->setRange(0, shareTop);
    }
    setAccessibleDescription(description.isEmpty() ? QStringLiteral("まだ試行がありません")
                                                   : QStringLiteral("1回の試行で引いた枚数: ") + description);
}

} // namespace corvanel
