// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

// Copying from the log and the summary during a run: their context menus,
// and a summary whose selection outlives its updates.

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QString;
class QWidget;

namespace corvanel {

// Appends the window's own actions to a control's menu, after a separator,
// when the window has any: every context menu in it leads to the same places.
void AddWindowActions(QMenu& menu, const QWidget& control);

// The summary's menu: copy (the selection, or the whole line when nothing is
// selected) and select all, then the window's actions.
QMenu* CreateSummaryMenu(QLabel& summary);

// Qt's own menu for the log, then the window's actions.
QMenu* CreateLogMenu(QPlainTextEdit& log, const QPoint& position);

// Lets the mouse select and copy the label's text and gives it the menu
// above, without putting it in the tab order. The label turns selectable when
// the mouse presses on it.
void MakeSummaryCopyable(QLabel& summary);

// Makes the label's text selectable with the mouse (and by setSelection).
void EnableSelection(QLabel& summary);

// Replaces the summary's text, keeping a selection the user made on the same
// characters' places (cut to the new text's length); one that ran to the end
// of the old text runs to the end of the new one.
void ShowSummary(QLabel& summary, const QString& text);

// Shows the log menu above on a right click.
void UseLogMenu(QPlainTextEdit& log);

} // namespace corvanel
