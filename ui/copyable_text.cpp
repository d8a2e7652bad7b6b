// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/copyable_text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

namespace corvanel {

namespace {

// Shows a menu made for one request and deletes it once it closes.
template <typename TCreate>
void ShowMenu(QWidget& control, const QPoint& position, TCreate create) {
    QMenu* menu = create();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(control.mapToGlobal(position));
}

// A label that can be selected lays its text out as a rich text document,
// which costs every tick of a run while the summary changes. So the summary
// stays a plain label until the mouse reaches for it, and turns plain again
// once it loses focus with nothing selected.
class TSummarySelection : public QObject {
public:
    explicit TSummarySelection(QLabel& summary)
        : QObject(&summary), summary_(summary), plainFlags_(summary.textInteractionFlags()) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &summary_) {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                // Too late for Qt to give it focus for this click: Ctrl+C needs it.
                EnableSelection(summary_);
                summary_.setFocus(Qt::MouseFocusReason);
            } else if (event->type() == QEvent::FocusOut && !summary_.hasSelectedText()) {
                summary_.setTextInteractionFlags(plainFlags_);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel& summary_;
    Qt::TextInteractionFlags plainFlags_;
};

} // namespace

void EnableSelection(QLabel& summary) {
    // Mouse selection alone gives the label click focus, not tab focus.
    if (!summary.textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) {
        summary.setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

void AddWindowActions(QMenu& menu, const QWidget& control) {
    const QList<QAction*> actions = control.window()->actions();
    if (actions.isEmpty()) {
        return;
    }
    menu.addSeparator();
    menu.addActions(actions);
}

QMenu* CreateSummaryMenu(QLabel& summary) {
    auto* menu = new QMenu(&summary);
    QAction* copy =
        menu->addAction(QCoreApplication::translate("corvanel::CopyableText", "コピー(&C)"), &summary, [&summary] {
            QApplication::clipboard()->setText(summary.hasSelectedText() ? summary.selectedText() : summary.text());
        });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(!summary.text().isEmpty());
    QAction* selectAll =
        menu->addAction(QCoreApplication::translate("corvanel::CopyableText", "すべて選択(&A)"), &summary, [&summary] {
            EnableSelection(summary);
            summary.setSelection(0, static_cast<int>(summary.text().size()));
        });
    selectAll->setEnabled(!summary.text().isEmpty());
    AddWindowActions(*menu, summary);
    return menu;
}

QMenu* CreateLogMenu(QPlainTextEdit& log, const QPoint& position) {
    QMenu* menu = log.createStandardContextMenu(position);
    AddWindowActions(*menu, log);
    return menu;
}

void MakeSummaryCopyable(QLabel& summary) {
    summary.installEventFilter(new TSummarySelection(summary));
    summary.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&summary, &QWidget::customContextMenuRequested, &summary, [&summary](const QPoint& position) {
        ShowMenu(summary, position, [&summary] { return CreateSummaryMenu(summary); });
    });
}

void ShowSummary(QLabel& summary, const QString& text) {
    if (!summary.hasSelectedText()) {
        summary.setText(text);
        return;
    }
    const int start = summary.selectionStart();
    const qsizetype length = summary.selectedText().size();
    // A selection that ran to the end (all of it, say) runs to the new end: the
    // numbers grow and shrink, and a cut one would copy a stale "割合=0.51".
    const bool toTheEnd = start + length >= summary.text().size();
    summary.setText(text);
    if (start < text.size()) {
        const qsizetype kept = toTheEnd ? text.size() - start : std::min(length, text.size() - start);
        summary.setSelection(start, static_cast<int>(kept));
    }
}

void UseLogMenu(QPlainTextEdit& log) {
    log.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&log, &QWidget::customContextMenuRequested, &log, [&log](const QPoint& position) {
        ShowMenu(*log.viewport(), position, [&log, position] { return CreateLogMenu(log, position); });
    });
}

} // namespace corvanel
