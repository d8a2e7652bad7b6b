// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// What the window's charts share: round tick steps and series that are set
// only when their points change.

#include <QChart>
#include <QFontMetrics>
#include <QLegend>
#include <QLegendMarker>
#include <QList>
#include <QPointF>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace corvanel {

// A tick step of 1, 2 or 5 times a power of ten that cuts `span` into at
// most `ticks` parts, and the decimals its labels need.
struct TTickStep {
    double Step = 1;
    int Decimals = 0;
};

inline TTickStep RoundTickStep(double span, double ticks) {
    const double raw = std::max(span, 1e-12) / std::max(ticks, 1.0);
    const double unit = std::pow(10.0, std::floor(std::log10(raw)));
    const double mantissa = raw / unit;
    const double step = (mantissa <= 1 ? 1 : mantissa <= 2 ? 2 : mantissa <= 5 ? 5 : 10) * unit;
    const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
    return {step, decimals};
}

// A new list redraws and may lay the chart out again: skip it when nothing moved.
inline void Replace(QXYSeries& series, const QList<QPointF>& points) {
    if (series.points() != points) {
        series.replace(points);
    }
}

// The legend under the plot where its entries fit side by side in `width`,
// else on the right, an entry a line: a row too long for the chart has its
// names cut short, or shown as their marks alone.
inline void FitLegend(QChart& chart, int width) {
    QLegend& legend = *chart.legend();
    const QFontMetrics metrics(legend.font());
    int row = 0;
    for (const QLegendMarker* marker : legend.markers()) {
        if (marker->isVisible()) {
            // The mark, the gaps around it and the name.
            row += metrics.horizontalAdvance(marker->label()) + 3 * metrics.height();
        }
    }
    const Qt::Alignment alignment = row <= width ? Qt::AlignBottom : Qt::AlignRight;
    if (legend.alignment() != alignment) {
        legend.setAlignment(alignment);
    }
}

} // namespace corvanel
