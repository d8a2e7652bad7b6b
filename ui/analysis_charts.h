// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window's two charts, drawn with Qt Charts from the plain
// figures: the running ratio against the trial count (log axis) with its
// interval band, the exact and ideal values and the places where the fields
// changed; and how often each per-trial count of A, B and C came up against
// its exact binomial distribution. Each chart's accessible description says
// in words what it shows, for readers that cannot see it. Numbers on the
// axes follow the window's locale, as its figures do; ticks fall on round
// values.

#include "stats/analysis_figures.h"
#include "stats/run_figures.h"
#include "text/number_text.h"

#include <QChartView>

#include <optional>

class QAreaSeries;
class QLocale;
class QLineSeries;
class QLogValueAxis;
class QScatterSeries;
class QValueAxis;

namespace corvanel {

class TConvergenceChart : public QChartView {
    Q_OBJECT

public:
    explicit TConvergenceChart(QWidget* parent = nullptr);

    void SetNumberStyle(const TNumberStyle& style, const QLocale& locale);
    // Whether the ratio axis spans every point, the first trials' wide
    // intervals too, or leaves those out to show the rest larger (on screen).
    // A saved SVG cannot clip what lies outside the plot: Qt writes no clip.
    void SetWholeRange(bool whole) { wholeRange_ = whole; }
    void Show(const TRunFigures& run, const std::optional<TExactFigures>& exact);
    // The run's limit, drawn as a line from the next Show.
    void SetLimit(std::optional<double> limit) { limit_ = limit; }

    QValueAxis* RatioAxis() const { return ratioAxis_; }
    QLogValueAxis* TrialsAxis() const { return trialsAxis_; }
    QLineSeries* RatioSeries() const { return ratio_; }
    QLineSeries* LimitSeries() const { return limitLine_; }
    QScatterSeries* ChangeSeries() const { return changes_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The titles and names, again when the language changes; the description
    // follows at the next Show.
    void RetranslateUi();

    TNumberStyle style_;
    bool wholeRange_ = false;
    QLineSeries* ratio_;
    QLineSeries* upper_;
    QLineSeries* lower_;
    QAreaSeries* band_;
    QLineSeries* exactLine_;
    QLineSeries* idealLine_;
    QLineSeries* limitLine_;
    std::optional<double> limit_;
    QScatterSeries* changes_;
    QLogValueAxis* trialsAxis_;
    QValueAxis* ratioAxis_;
};

class TCountsChart : public QChartView {
    Q_OBJECT

public:
    explicit TCountsChart(QWidget* parent = nullptr);

    void SetNumberStyle(const TNumberStyle& style, const QLocale& locale);
    void Show(const TRunFigures& run, const std::optional<TExactFigures>& exact);

    struct TCardSeries {
        QLineSeries* Seen;  // marks only, a shape of its own per card
        QLineSeries* Exact; // dashed, the cards' dashes side by side where they meet
    };
    const TCardSeries& Card(int card) const { return cards_[card]; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The titles and names, again when the language changes; the description
    // follows at the next Show.
    void RetranslateUi();

    TNumberStyle style_;
    TCardSeries cards_[3];
    QValueAxis* countAxis_;
    QValueAxis* shareAxis_;
};

} // namespace corvanel
