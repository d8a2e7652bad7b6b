// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace corvanel {

// A figure: read-only text that can be selected and copied, and read over the
// accessibility bus under its caption. Narrower than its text, it keeps the
// beginning and ends in "…" (the whole text in its tooltip) until it has the
// keyboard, when it scrolls as any line edit does. Its tooltip also carries
// what the figure means, where it has an explanation.
class TFigureField : public QLineEdit {
public:
    TFigureField() {
        setReadOnly(true);
        setFrame(false);
        // A transparent base through the palette: a style sheet would resolve
        // the font again from its first family alone, and text after Japanese
        // would fall back to another face than the other figures'.
        QPalette transparent = palette();
        transparent.setColor(QPalette::Base, Qt::transparent);
        setPalette(transparent);
    }

    // The tooltip's lasting part, after the whole text of a cut figure.
    void SetExplanation(const QString& explanation) {
        explanation_ = explanation;
        UpdateTooltip();
    }

    // Whether the text is wider than the room it has, and shows cut.
    bool Cut() const { return fontMetrics().horizontalAdvance(text()) > TextRoom().width(); }
    // The width that shows the whole text, and no less than the least width.
    int WholeWidth() const {
        return std::max(minimumWidth(), fontMetrics().horizontalAdvance(text()) + width() - TextRoom().width());
    }

    void SetFigure(const QString& text) {
        if (text == this->text()) {
            return;
        }
        setText(text);
        // setText leaves the caret at the end, which scrolls the beginning away.
        setCursorPosition(0);
        UpdateTooltip();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        UpdateTooltip();
    }

    void paintEvent(QPaintEvent* event) override {
        const QRect room = TextRoom();
        if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= room.width()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }

private:
    // Where QLineEdit draws its text: the contents, less its 2-pixel margin.
    QRect TextRoom() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        constexpr int LineEditMargin = 2;
        return style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, this)
            .marginsRemoved(textMargins())
            .adjusted(LineEditMargin, 0, -LineEditMargin, 0);
    }

    void UpdateTooltip() {
        QStringList parts;
        if (Cut()) {
            parts.append(text());
        }
        if (!explanation_.isEmpty()) {
            parts.append(explanation_);
        }
        const QString tip = parts.join(QStringLiteral("\n\n"));
        if (toolTip() != tip) {
            setToolTip(tip);
        }
    }

    QString explanation_;
};

// Names a figure: the label that is its buddy, and its accessible name. Set
// again when the language changes.
inline void SetFigureCaption(QLineEdit& field, const QString& caption) {
    field.setAccessibleName(caption);
    if (field.parentWidget() == nullptr) {
        return;
    }
    for (QLabel* label : field.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == &field) {
            label->setText(caption);
        }
    }
}

// Figures with their captions, two pairs to a row where the window is wide
// enough to show every figure whole that way, else one pair to a row: a
// figure is cut only where even a row of its own is too narrow.
class TFigureGrid : public QWidget {
public:
    TFigureGrid() { Place(2); }

    // A figure and the label for its caption, in the next place; the caption
    // comes with the language (SetFigureCaption).
    TFigureField* AddFigure(const QString& name) {
        auto* label = new QLabel;
        auto* field = new TFigureField;
        field->setObjectName(name);
        field->setMinimumWidth(100);
        label->setBuddy(field);
        AddPair(label, field);
        return field;
    }

    // Any control with its caption in the next place; without a caption it
    // takes the caption's room too.
    void AddPair(QLabel* caption, QWidget* body, Qt::Alignment alignment = {}) {
        cells_.append({caption, body, alignment, false});
        Adopt(caption);
        Adopt(body);
        if (auto* edit = qobject_cast<QLineEdit*>(body)) {
            connect(edit, &QLineEdit::textChanged, this, &TFigureGrid::Reflow);
        }
        Place(columns_);
    }

    // A control across the whole grid, on a row of its own.
    void AddWide(QWidget* widget) {
        cells_.append({nullptr, widget, {}, true});
        Adopt(widget);
        Place(columns_);
    }

    int Columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        Reflow();
    }

    // A caption's new text asks for a new layout.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            Reflow();
        }
        return QWidget::event(event);
    }

private:
    struct TCell {
        QLabel* Caption;
        QWidget* Body;
        Qt::Alignment Alignment;
        bool Wide;
    };

    void Adopt(QWidget* widget) {
        if (widget != nullptr) {
            widget->setParent(this);
        }
    }

    // The width a body takes to show its text whole.
    static int WholeWidth(const QWidget& body) {
        if (const auto* figure = dynamic_cast<const TFigureField*>(&body)) {
            return figure->WholeWidth();
        }
        return std::min(body.sizeHint().width(), body.maximumWidth());
    }

    // Two pairs to a row where every figure shows whole that way. The new
    // layout waits for the event loop: this may run while the old one is
    // being laid out.
    void Reflow() {
        if (cells_.isEmpty() || ColumnsThatFit() == columns_ || placing_) {
            return;
        }
        placing_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
            placing_ = false;
            const int columns = ColumnsThatFit();
            if (columns != columns_) {
                Place(columns);
            }
            },
            Qt::QueuedConnection);
    }

    int ColumnsThatFit() const {
        const int spacing = std::max(0, grid_->horizontalSpacing());
        int captions[2] = {0, 0};
        int bodies[2] = {0, 0};
        int spans[2] = {0, 0};
        int column = 0;
        for (const TCell& cell : cells_) {
            if (cell.Wide) {
                column = 0;
                continue;
            }
            if (!cell.Body->isHidden()) {
                if (cell.Caption != nullptr) {
                    captions[column] = std::max(captions[column], cell.Caption->sizeHint().width());
                    bodies[column] = std::max(bodies[column], WholeWidth(*cell.Body));
                } else {
                    spans[column] = std::max(spans[column], WholeWidth(*cell.Body));
                }
            }
            column = 1 - column;
        }
        int twoColumns = 3 * spacing;
        for (int i = 0; i < 2; ++i) {
            twoColumns += std::max(captions[i] + spacing + bodies[i], spans[i]);
        }
        return twoColumns <= width() ? 2 : 1;
    }

    // Laid out anew: a grid cannot move its widgets.
    void Place(int columns) {
        columns_ = columns;
        delete layout();
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins(0, 0, 0, 0);
        int row = 0;
        int column = 0;
        for (const TCell& cell : cells_) {
            if (cell.Wide) {
                row += column > 0 ? 1 : 0;
                grid_->addWidget(cell.Body, row++, 0, 1, 2 * columns);
                column = 0;
                continue;
            }
            if (cell.Caption != nullptr) {
                grid_->addWidget(cell.Caption, row, 2 * column);
                grid_->addWidget(cell.Body, row, 2 * column + 1, cell.Alignment);
            } else {
                grid_->addWidget(cell.Body, row, 2 * column, 1, 2, cell.Alignment);
            }
            if (++column == columns) {
                column = 0;
                ++row;
            }
        }
        for (int i = 0; i < columns; ++i) {
            grid_->setColumnStretch(2 * i + 1, 1);
        }
    }

    QList<TCell> cells_;
    QGridLayout* grid_ = nullptr;
    int columns_ = 2;
    bool placing_ = false;
};

// `field` is one that AddFigure made.
inline void SetText(QLineEdit& field, const QString& text) {
    static_cast<TFigureField&>(field).SetFigure(text);
}

// Setting a text lays the label out and repaints it even when nothing changed.
inline void SetText(QLabel& label, const QString& text) {
    if (label.text() != text) {
        label.setText(text);
    }
}

} // namespace corvanel
