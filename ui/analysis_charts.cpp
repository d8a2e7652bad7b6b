// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/analysis_charts.h"

#include "ui/chart_parts.h"
#include "ui/language.h"

#include <QAreaSeries>
#include <QChart>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvanel {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A range with ticks on multiples of a round step, labelled with just the
// decimals they need. A wide range with the old, small step would make a tick
// of every step on the way: the step widens before the range, narrows after.
void SetRoundRange(QValueAxis& axis, double low, double high, const TTickStep& tick) {
    if (axis.tickType() != QValueAxis::TicksDynamic) {
        axis.setTickType(QValueAxis::TicksDynamic);
    }
    if (axis.tickAnchor() != 0) {
        axis.setTickAnchor(0);
    }
    const bool widerStep = tick.Step > axis.tickInterval();
    if (widerStep) {
        axis.setTickInterval(tick.Step);
    }
    if (axis.min() != low || axis.max() != high) {
        axis.setRange(low, high);
    }
    if (!widerStep && axis.tickInterval() != tick.Step) {
        axis.setTickInterval(tick.Step);
    }
    const QString format = QStringLiteral("%.%1f").arg(tick.Decimals);
    if (axis.labelFormat() != format) {
        axis.setLabelFormat(format);
    }
}

// Chart axes write their numbers in the locale's own way (decimal and group
// separators), as the figures do.
void UseLocale(QChartView& view, const QLocale& locale) {
    QChart& chart = *view.chart();
    if (!chart.localizeNumbers()) {
        chart.setLocalizeNumbers(true);
    }
    if (chart.locale() != locale) {
        chart.setLocale(locale);
    }
}

// Items of a chart move a little on every update; painting only what changed
// leaves traces of their old places behind.
void PrepareView(QChartView& view) {
    view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view.setRenderHint(QPainter::Antialiasing);
    // Room for the title, the axes and the legend, in lines of text; the
    // tab scrolls rather than squash it.
    view.setMinimumSize(220, 18 * view.fontMetrics().height());
}

QChart* NewChart() {
    auto* chart = new QChart;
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

const QString CardNames[3] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
const QColor CardColors[3] = {QColor(200, 40, 40), QColor(30, 120, 40), QColor(40, 70, 200)};
const QLegend::MarkerShape CardShapes[3] = {QLegend::MarkerShapeCircle, QLegend::MarkerShapeRectangle,
                                            QLegend::MarkerShapeTriangle};
constexpr int MarkSize = 9;

// A hollow mark: circle for A, square for B, triangle for C, so marks that
// fall on one another all stay visible.
QImage CardMark(int card) {
    constexpr int Scale = 4; // drawn large, scaled down smoothly
    const int side = MarkSize * Scale;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CardColors[card], 1.6 * Scale));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(0, 0, side, side).adjusted(Scale, Scale, -Scale, -Scale);
    switch (card) {
    case 0: painter.drawEllipse(box); break;
    case 1: painter.drawRect(box.adjusted(Scale * 0.5, Scale * 0.5, -Scale * 0.5, -Scale * 0.5)); break;
    default: {
        QPainterPath triangle;
        triangle.moveTo(box.center().x(), box.top());
        triangle.lineTo(box.right(), box.bottom());
        triangle.lineTo(box.left(), box.bottom());
        triangle.closeSubpath();
        painter.drawPath(triangle);
        break;
    }
    }
    return image;
}

} // namespace

// The chart goes to the constructor: setChart() would leave the view's own
// first chart without an owner.
TConvergenceChart::TConvergenceChart(QWidget* parent) : QChartView(NewChart(), parent) {
    QChart* chart = this->chart();
    PrepareView(*this);

    trialsAxis_ = new QLogValueAxis;
    trialsAxis_->setBase(10);
    // Whole numbers in full, never "1e+06"; the ticks are powers of ten.
    trialsAxis_->setLabelFormat(QStringLiteral("%.0f"));
    trialsAxis_->setRange(1, 10);
    ratioAxis_ = new QValueAxis;
    SetRoundRange(*ratioAxis_, 0, 1, RoundTickStep(1, 5));
    chart->addAxis(trialsAxis_, Qt::AlignBottom);
    chart->addAxis(ratioAxis_, Qt::AlignLeft);

    // The band's edges feed the area series; only the area is shown.
    upper_ = new QLineSeries(this);
    lower_ = new QLineSeries(this);
    band_ = new QAreaSeries(upper_, lower_);
    band_->setColor(QColor(90, 140, 220, 70));
    band_->setBorderColor(QColor(90, 140, 220, 120));
    chart->addSeries(band_);
    band_->attachAxis(trialsAxis_);
    band_->attachAxis(ratioAxis_);

    ratio_ = AddSeries<QLineSeries>(*chart, QString(), *trialsAxis_, *ratioAxis_);
    ratio_->setColor(QColor(20, 60, 160));
    exactLine_ = AddSeries<QLineSeries>(*chart, QString(), *trialsAxis_, *ratioAxis_);
    exactLine_->setPen(QPen(QColor(200, 30, 30), 2));
    idealLine_ = AddSeries<QLineSeries>(*chart, QString(), *trialsAxis_, *ratioAxis_);
    idealLine_->setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
    limitLine_ = AddSeries<QLineSeries>(*chart, QString(), *trialsAxis_, *ratioAxis_);
    limitLine_->setPen(QPen(QColor(150, 60, 170), 2, Qt::DashDotLine));
    changes_ = AddSeries<QScatterSeries>(*chart, QString(), *trialsAxis_, *ratioAxis_);
    changes_->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
    changes_->setMarkerSize(11);
    changes_->setColor(QColor(230, 140, 0));
    RetranslateUi();
}

void TConvergenceChart::RetranslateUi() {
    chart()->setTitle(tr("割合の収束"));
    setAccessibleName(tr("割合の収束グラフ"));
    trialsAxis_->setTitleText(tr("試行数"));
    ratioAxis_->setTitleText(tr("当たりの割合"));
    band_->setName(tr("95%信頼区間"));
    ratio_->setName(tr("推定値"));
    exactLine_->setName(tr("厳密な確率"));
    idealLine_->setName(tr("理想の確率 (1/N)"));
    limitLine_->setName(tr("実行の極限"));
    changes_->setName(tr("設定の変更"));
    FitLegend(*chart(), width());
}

void TConvergenceChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QChartView::changeEvent(event);
}

void TConvergenceChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    FitLegend(*chart(), width());
}

void TConvergenceChart::SetNumberStyle(const TNumberStyle& style, const QLocale& locale) {
    style_ = style;
    UseLocale(*this, locale);
}

void TConvergenceChart::Show(const TRunFigures& run, const std::optional<TExactFigures>& exact) {
    const std::vector<TConvergencePoint> points = DisplayedPoints(run.Points());
    QList<QPointF> ratio, upper, lower;
    ratio.reserve(static_cast<qsizetype>(points.size()));
    upper.reserve(static_cast<qsizetype>(points.size()));
    lower.reserve(static_cast<qsizetype>(points.size()));
    // The first trials' intervals span nearly all of [0, 1]; on screen the
    // axis fits the rest.
    std::int64_t settled = 0;
    if (!points.empty()) {
        settled = wholeRange_ ? points.front().Trials : std::max<std::int64_t>(points.front().Trials, 10);
    }
    double low = 1, high = 0;
    for (const TConvergencePoint& point : points) {
        // The trials' axis is logarithmic: a count under 1 has no place on it.
        if (point.Trials < 1) {
            continue;
        }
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
        if (change.Trials >= 1) {
            marks.append({static_cast<double>(change.Trials), change.Ratio});
        }
    }
    Replace(*changes_, marks);

    // The axis runs between powers of ten, so its ends are round values too.
    const double firstTrials = points.empty() ? 1.0 : std::max(1.0, static_cast<double>(points.front().Trials));
    const double first = std::pow(10.0, std::floor(std::log10(firstTrials)));
    const double last = points.empty() ? 10.0 : std::max(static_cast<double>(points.back().Trials), first * 10);
    const double right = std::pow(10.0, std::ceil(std::log10(last)));
    // A power of ten per tick, or of 100 or 1000 where their labels would
    // crowd and be cut short; the last label has room beyond the plot.
    const double decades = std::max(1.0, std::round(std::log10(right / first)));
    const QFontMetricsF metrics(trialsAxis_->labelsFont());
    const double lastLabel = metrics.horizontalAdvance(chart()->locale().toString(right, 'f', 0));
    const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() * 0.7;
    double perTick = 1;
    while (perTick < decades && plotWidth * perTick / decades < lastLabel * 1.2) {
        ++perTick;
    }
    if (trialsAxis_->base() != std::pow(10.0, perTick)) {
        trialsAxis_->setBase(std::pow(10.0, perTick));
    }
    const int rightMargin = std::max(4, static_cast<int>(std::ceil(lastLabel / 2)) + 2);
    if (chart()->margins().right() != rightMargin) {
        chart()->setMargins(QMargins(4, 4, rightMargin, 4));
    }
    const auto flatLine = [&](QLineSeries& line, std::optional<double> value) {
        Replace(line, value ? QList<QPointF>{{first, *value}, {right, *value}} : QList<QPointF>{});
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
    bool legendChanged = false;
    const auto showInLegend = [this, &legendChanged](QAbstractSeries& series, bool shown) {
        for (QLegendMarker* marker : chart()->legend()->markers(&series)) {
            if (marker->isVisible() != shown) {
                marker->setVisible(shown);
                legendChanged = true;
            }
        }
    };
    showInLegend(*limitLine_, limit_.has_value());
    showInLegend(*changes_, !marks.isEmpty());
    // The legend keeps its entries' old places until it is laid out again:
    // one shown later would lie over its neighbour.
    if (legendChanged) {
        FitLegend(*chart(), width());
        if (chart()->legend()->layout() != nullptr) {
            chart()->legend()->layout()->invalidate();
        }
    }
    if (low > high) {
        low = 0;
        high = 1;
    }
    // Axes move in coarse steps: a new range lays the whole chart out again,
    // which costs far more than new points.
    const double step = std::pow(10.0, std::ceil(std::log10(std::max(high - low, 1e-3))) - 1);
    const double bottom = std::max(0.0, std::round(std::floor(low / step - 0.5)) * step);
    const double top = std::min(1.0, std::round(std::ceil(high / step + 0.5)) * step);
    SetRoundRange(*ratioAxis_, bottom, top, RoundTickStep(top - bottom, 5));
    if (trialsAxis_->min() != first || trialsAxis_->max() != right) {
        trialsAxis_->setRange(first, right);
    }

    const auto probability = [this](double value) { return Text(ProbabilityText(value, style_)); };
    QString description = tr("試行数 %1 まで").arg(Text(CountText(run.Trials(), style_)));
    if (!points.empty()) {
        const TConvergencePoint& now = points.back();
        description += tr("、推定値 %1、95%信頼区間 %2〜%3")
                           .arg(probability(now.Ratio), probability(now.Low), probability(now.High));
    }
    if (exact) {
        description += tr("、厳密な確率 %1").arg(Text(ProbabilityText(exact->Probability, exact->Sureness, style_)));
    }
    if (limit_) {
        description += tr("、実行の極限 %1").arg(probability(*limit_));
    }
    if (run.MixedSettings()) {
        description += tr("、設定の変更 %1 回", nullptr, NumerusOf(run.ChangeCount()))
                           .arg(Text(CountText(run.ChangeCount(), style_)));
    }
    setAccessibleDescription(description);
}

TCountsChart::TCountsChart(QWidget* parent) : QChartView(NewChart(), parent) {
    QChart* chart = this->chart();
    PrepareView(*this);

    countAxis_ = new QValueAxis;
    SetRoundRange(*countAxis_, -0.5, 4.5, {1, 0});
    shareAxis_ = new QValueAxis;
    SetRoundRange(*shareAxis_, 0, 1, RoundTickStep(1, 5));
    chart->addAxis(countAxis_, Qt::AlignBottom);
    chart->addAxis(shareAxis_, Qt::AlignLeft);

    for (int card = 0; card < 3; ++card) {
        TCardSeries& series = cards_[card];
        series.Exact = AddSeries<QLineSeries>(*chart, QString(), *countAxis_, *shareAxis_);
        // Dashes that leave room for the other cards' dashes: where the exact
        // lines coincide (equal shares, as in a pool of 99) each still shows.
        QPen dashes(CardColors[card], 1.5);
        dashes.setDashPattern({3, 6});
        dashes.setDashOffset(3.0 * card);
        series.Exact->setPen(dashes);
        // One legend entry per card: the title says which mark is which.
        for (QLegendMarker* marker : chart->legend()->markers(series.Exact)) {
            marker->setVisible(false);
        }
        // Marks only, no line: counts no trial drew (a gap in a run whose
        // draws per trial changed) must not be bridged. A line series with
        // images for marks, as a scatter series would make an item of every point.
        series.Seen = AddSeries<QLineSeries>(*chart, CardNames[card], *countAxis_, *shareAxis_);
        series.Seen->setPen(Qt::NoPen);
        series.Seen->setMarkerSize(MarkSize);
        series.Seen->setLightMarker(CardMark(card));
        series.Seen->setPointsVisible(true);
        for (QLegendMarker* marker : chart->legend()->markers(series.Seen)) {
            marker->setShape(CardShapes[card]);
            marker->setPen(QPen(CardColors[card], 1.6));
            marker->setBrush(Qt::NoBrush);
        }
    }
    RetranslateUi();
}

void TCountsChart::RetranslateUi() {
    chart()->setTitle(tr("1回の試行で引いた枚数 (印: 実測、破線: 厳密)"));
    setAccessibleName(tr("枚数の分布グラフ"));
    countAxis_->setTitleText(tr("枚数"));
    shareAxis_->setTitleText(tr("試行の割合"));
    for (int card = 0; card < 3; ++card) {
        cards_[card].Exact->setName(tr("%1 厳密").arg(CardNames[card]));
    }
    FitLegend(*chart(), width());
}

void TCountsChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        RetranslateUi();
    }
    QChartView::changeEvent(event);
}

void TCountsChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    FitLegend(*chart(), width());
}

void TCountsChart::SetNumberStyle(const TNumberStyle& style, const QLocale& locale) {
    style_ = style;
    UseLocale(*this, locale);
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
            description += tr("%1%2 の平均 %3枚")
                               .arg(description.isEmpty() ? QString() : tr("、"), CardNames[card],
                                    Text(FixedText(mean, 2, style_)));
        }
    }
    if (right - left < 4) {
        right = left + 4;
    }
    // Whole counts on the ticks: a step of 1, 2 or 5 times a power of ten,
    // as many as their labels have room for side by side, or Qt cuts them
    // short to "…".
    const QFontMetricsF metrics(countAxis_->labelsFont());
    const double labelWidth = metrics.horizontalAdvance(chart()->locale().toString(static_cast<qlonglong>(right))) +
        metrics.averageCharWidth() * 3;
    const double plotWidth = chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() * 0.8;
    const double ticks = std::clamp(std::floor(plotWidth / labelWidth), 2.0, 8.0);
    const double step = std::max(1.0, RoundTickStep(right - left, ticks).Step);
    SetRoundRange(*countAxis_, left - 0.5, right + 0.5, {step, 0});
    // Rounded up to a tick, so the axis keeps still as the shares settle; a
    // wide distribution gives each count only a tiny share.
    double shareTop = 1.0;
    TTickStep shareTick = RoundTickStep(1, 5);
    if (top > 0) {
        shareTick = RoundTickStep(top * 1.05, 5);
        shareTop = std::min(1.0, std::ceil(top * 1.05 / shareTick.Step) * shareTick.Step);
    }
    SetRoundRange(*shareAxis_, 0, shareTop, shareTick);
    setAccessibleDescription(description.isEmpty() ? tr("まだ試行がありません")
                                                   : tr("1回の試行で引いた枚数: ") + description);
}

} // namespace corvanel
