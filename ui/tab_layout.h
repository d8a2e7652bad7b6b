// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// How the analysis window's tabs fit a small screen or a large scale: their
// content scrolls up and down rather than squash its charts or cut its
// figures, and charts side by side stack when the tab is too narrow for both.

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace corvanel {

// `content` in a frameless area that scrolls up and down, never sideways.
inline QScrollArea* NewTabScroll(QWidget* content, const QString& name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// Charts in a row, or in a column where the row would leave a chart too
// narrow for its title and legend: about 24 lines of text wide each.
class TChartRow : public QWidget {
public:
    TChartRow() : layout_(new QBoxLayout(QBoxLayout::LeftToRight, this)) { layout_->setContentsMargins(0, 0, 0, 0); }

    void Add(QWidget* chart, int stretch) { layout_->addWidget(chart, stretch); }

    bool Stacked() const { return layout_->direction() == QBoxLayout::TopToBottom; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const auto direction =
            width() >= 2 * 24 * fontMetrics().height() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (layout_->direction() != direction) {
            layout_->setDirection(direction);
        }
    }

private:
    QBoxLayout* layout_;
};

} // namespace corvanel
