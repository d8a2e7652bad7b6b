// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/log_view.h"

#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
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

constexpr QTextOption::WrapMode WordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

qsizetype LongestLine(QStringView text) {
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

// `text` with a line break after every `most` characters of a line.
QString BrokenIntoLines(QStringView text, qsizetype most) {
    QString broken;
    broken.reserve(text.size() + text.size() / most + 1);
    qsizetype column = 0;
    for (const QChar character : text) {
        if (character == QLatin1Char('\n')) {
            column = 0;
        } else if (column == most) {
            broken += QLatin1Char('\n');
            column = 1;
        } else {
            ++column;
        }
        broken += character;
    }
    return broken;
}

} // namespace

TLogEdit::TLogEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setWordWrapMode(WordWrap);
    connect(document(), &QTextDocument::contentsChange, this, &TLogEdit::AfterChange);
}

void TLogEdit::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const bool overlong = LongestLine(text) > LongLogLine;
    // Before the text goes in: it is laid out as it is inserted. The new text
    // joins the lines around the caret, so their lengths count too.
    if (wordWrapMode() == WordWrap) {
        const QTextCursor caret = textCursor();
        const qsizetype around = caret.block().length() + caret.document()->findBlock(caret.anchor()).length();
        if (std::min(LongestLine(text), LongLogLine) + around > LongLogLine) {
            setWordWrapMode(QTextOption::WrapAnywhere);
        }
    }
    if (!overlong) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData broken;
    broken.setText(BrokenIntoLines(text, LongLogLine));
    QPlainTextEdit::insertFromMimeData(&broken);
}

// Once the last long line is gone, words wrap whole again.
void TLogEdit::AfterChange(int, int removed, int) {
    if (removed > 0 && wordWrapMode() != WordWrap && !HoldsLongLine()) {
        setWordWrapMode(WordWrap);
    }
}

bool TLogEdit::HoldsLongLine() const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.length() > LongLogLine) {
            return true;
        }
    }
    return false;
}

void AppendLogLine(QPlainTextEdit& log, const QString& line) {
    // A cursor of its own: the user's caret and selection are not the log's
    // to move, so copying and typing go on undisturbed during a run.
    QTextCursor cursor(log.document());
    cursor.movePosition(QTextCursor::End);
    const std::optional<TUserCursorPins> pins = PinUserCursor(log, cursor);
    QScrollBar& scrollBar = *log.verticalScrollBar();
    const bool following = scrollBar.value() >= scrollBar.maximum();
    const int viewed = scrollBar.value();
    const int blocksBefore = log.document()->blockCount();
    const bool breakFirst = !cursor.block().text().isEmpty();
    cursor.beginEditBlock();
    if (breakFirst) {
        cursor.insertBlock();
    }
    cursor.insertText(line);
    cursor.insertBlock();
    cursor.endEditBlock();
    if (pins) {
        RestoreUserCursor(log, *pins);
    }
    if (following) {
        scrollBar.setValue(scrollBar.maximum());
        return;
    }
    // Lines dropped from the top at the log's capacity move the text up under
    // the view: the view moves up with it, so it stays on the same lines.
    const int dropped = blocksBefore + (breakFirst ? 2 : 1) - log.document()->blockCount();
    scrollBar.setValue(std::max(0, viewed - std::max(0, dropped)));
}

void SetLogCapacity(QPlainTextEdit& log, int lines) {
    // Every line ends in a line break, so the empty block after the last one
    // takes a place of its own.
    log.setMaximumBlockCount(lines + 1);
}

} // namespace corvanel
