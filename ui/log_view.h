// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QMimeData;

namespace corvanel {

// The log's text control: Qt's plain text edit, except that a pasted line
// longer than LongLogLine goes in as lines of at most LongLogLine characters,
// and while it holds a line longer than that it wraps lines anywhere, not at
// word boundaries. Qt lays out a whole line whenever any of it is in view, and
// its word wrap of a line with no break in it takes time that grows with the
// square of its length: a pasted megabyte on one line held the window for
// seconds and slowed every tick while in view.
class TLogEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TLogEdit(QWidget* parent = nullptr);

protected:
    // Paste, drop and the middle button all come here, before any layout.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void AfterChange(int position, int removed, int added);
    bool HoldsLongLine() const;
};

inline constexpr qsizetype LongLogLine = 8192;

// Appends `line` as a line of its own, followed by a line break, even when the
// user left the log's last line unfinished. The view follows new lines while
// it shows the end of the log; scrolled up to read, it stays on the lines it
// shows. The user's caret and selection stay where they are.
void AppendLogLine(QPlainTextEdit& log, const QString& line);

// Keeps the last `lines` lines of the log and drops older ones as lines are
// appended.
void SetLogCapacity(QPlainTextEdit& log, int lines);

} // namespace corvanel
