// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <optional>

namespace corvanel {

namespace {

// A place in the log that stays put when text is inserted right at it and
// follows the text when older lines are dropped from the start.
QTextCursor PinnedAt(QTextDocument& document, int position) {
    QTextCursor pin(&document);
    pin.setPosition(position);
    pin.setKeepPositionOnInsert(true);
    return pin;
}

// The user's caret and selection where an append would move them: an end
// that sits at the very end of the log is carried along by text inserted
// there. A bare caret at the start of the empty last line may go along (new
// typing then starts after the new line); a selection, or a caret at the end
// of a line the user left unfinished, must stay where it is.
struct TUserCursorPins {
    QTextCursor Anchor;
    QTextCursor Position;
};

std::optional<TUserCursorPins> PinUserCursor(const QPlainTextEdit& log, const QTextCursor& end) {
    const QTextCursor user = log.textCursor();
    const int endPosition = end.position();
    if (user.anchor() != endPosition && user.position() != endPosition) {
        return std::nullopt;
    }
    if (!user.hasSelection() && end.block().text().isEmpty()) {
        return std::nullopt;
    }
    QTextDocument& document = *log.document();
    return TUserCursorPins{PinnedAt(document, user.anchor()), PinnedAt(document, user.position())};
}

void RestoreUserCursor(QPlainTextEdit& log, const TUserCursorPins& pins) {
    QTextCursor user = log.textCursor();
    if (user.anchor() == pins.Anchor.position() && user.position() == pins.Position.position()) {
        return;
    }
    user.setPosition(pins.Anchor.position());
    user.setPosition(pins.Position.position(), QTextCursor::KeepAnchor);
    log.setTextCursor(user);
}

} // namespace

void AppendLogLine(QPlainTextEdit& log, const QString& line) {
    // A cursor of its own: the user's caret and selection are not the log's
    // to move, so copying and typing go on undisturbed during a run.
    QTextCursor cursor(log.document());
    cursor.movePosition(QTextCursor::End);
    const std::optional<TUserCursorPins> pins = PinUserCursor(log, cursor);
    cursor.beginEditBlock();
    if (!cursor.block().text().isEmpty()) {
        cursor.insertBlock();
    }
    cursor.insertText(line);
    cursor.insertBlock();
    cursor.endEditBlock();
    if (pins) {
        RestoreUserCursor(log, *pins);
    }
    QScrollBar& scrollBar = *log.verticalScrollBar();
    scrollBar.setValue(scrollBar.maximum());
}

void SetLogCapacity(QPlainTextEdit& log, int lines) {
    // Every line ends in a line break, so the empty block after the last one
    // takes a place of its own.
    log.setMaximumBlockCount(lines + 1);
}

} // namespace corvanel
