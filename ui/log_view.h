// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPlainTextEdit;

namespace corvanel {

// Appends `line` as a line of its own, followed by a line break, even when the
// user left the log's last line unfinished, and scrolls it into view. The
// user's caret and selection stay where they are.
void AppendLogLine(QPlainTextEdit& log, const QString& line);

// Keeps the last `lines` lines of the log and drops older ones as lines are
// appended.
void SetLogCapacity(QPlainTextEdit& log, int lines);

} // namespace corvanel
