// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// The analysis window's third tab: from a person's own draws and hits back to
// the chance of a hit. The intervals of stats/observed_rate.h, a published
// chance set against them, a sentence that reads them out, and the chart of
// the posterior density with the intervals under it. Every figure takes well
// under a millisecond, so it is worked out as the boxes change. The boxes are
// remembered between sessions.

#include "core/draw_model.h"
#include "stats/observed_rate.h"

#include <QWidget>

#include <optional>

class QChartView;
class QLabel;
class QLineEdit;

namespace corvanel {

class TObservedView : public QWidget {
    Q_OBJECT

public:
    explicit TObservedView(QWidget* parent = nullptr);

    // The figures shown, when the boxes hold draws the intervals can use.
    const std::optional<TObservedRate>& Rate() const { return rate_; }
    const std::optional<TPublishedCheck>& Published() const { return published_; }
    // The sentence under the figures.
    QString Reading() const;
    // The boxes' draws, when the intervals can use them.
    std::optional<TObservedDraws> Observed() const;
    // The chart, for the window's pictures.
    QWidget& Chart() const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Edited();
    void Show();
    void ShowChart();
    void RetranslateUi();

    std::optional<TObservedRate> rate_;
    std::optional<TPublishedCheck> published_;

    QLineEdit* draws_;
    QLineEdit* hits_;
    QLineEdit* chance_;
    QLineEdit* level_;
    QLabel* drawsLabel_;
    QLabel* hitsLabel_;
    QLabel* chanceLabel_;
    QLabel* levelLabel_;
    QLineEdit* estimate_;
    QLineEdit* clopperPearson_;
    QLineEdit* jeffreys_;
    QLineEdit* wilson_;
    QLineEdit* posteriorMean_;
    QLineEdit* posterior_;
    QLineEdit* atMost_;
    QLineEdit* atLeast_;
    QLabel* reading_;
    QChartView* chart_;
};

} // namespace corvanel
