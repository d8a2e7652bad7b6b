// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>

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
        const bool cut = fontMetrics().horizontalAdvance(text()) > TextRoom().width();
        QStringList parts;
        if (cut) {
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

// A figure and the label for its caption, in `row` at `column` and the column
// after it; the caption comes with the language (SetFigureCaption).
inline TFigureField* AddFigure(QGridLayout& grid, int row, int column, const QString& name) {
    auto* label = new QLabel;
    auto* field = new TFigureField;
    field->setObjectName(name);
    field->setMinimumWidth(100);
    label->setBuddy(field);
    grid.addWidget(label, row, column);
    grid.addWidget(field, row, column + 1);
    return field;
}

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
