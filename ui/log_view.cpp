// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_view.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace corvanel {

void AppendLogLine(QPlainTextEdit& log, const QString& line) {
    QTextCursor cursor(log.document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!cursor.block().text().isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(line);
    cursor.insertBlock();
    cursor.endEditBlock();
    // The caret follows the new text, so the view shows it.
    log.setTextCursor(cursor);
    log.ensureCursorVisible();
}

void SetLogCapacity(QPlainTextEdit& log, int lines) {
    // Every line ends in a line break, so the empty block after the last one
    // takes a place of its own.
    log.setMaximumBlockCount(lines + 1);
}

} // namespace corvanel
