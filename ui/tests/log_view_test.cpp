// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Corvanel developers
#include "ui/tests/form_fixture.h"

#include "ui/log_view.h"

#include <QClipboard>
#include <QKeySequence>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextOption>

#include <algorithm>
#include <vector>

Q_DECLARE_METATYPE(std::vector<QKeySequence::StandardKey>)

namespace corvanel::testing {

class TLogViewTest : public QObject {
    Q_OBJECT

private slots:
    void LineStartsOnItsOwnLine_data();
    void LineStartsOnItsOwnLine();
    void UserLineLeftUnfinishedDuringARun();
    void UserSelectionSurvivesTicks_data();
    void UserSelectionSurvivesTicks();
    void CopyDuringARunCopiesTheSelection();
    void NewLineIsScrolledIntoViewAtTheEnd();
    void ScrolledUpTheViewStaysPut();
    void CapacityDropsTheOldestLines();
    void MegabyteLinePastedDuringARun();
};

void TLogViewTest::LineStartsOnItsOwnLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty log") << ""
                               << "L\n";
    QTest::newRow("finished line") << "one\n"
                                   << "one\nL\n";
    QTest::newRow("unfinished line") << "one"
                                     << "one\nL\n";
    QTest::newRow("blank line kept") << "one\n\n"
                                     << "one\n\nL\n";
    QTest::newRow("unfinished after lines") << "one\ntwo\nthr"
                                            << "one\ntwo\nthr\nL\n";
}

void TLogViewTest::LineStartsOnItsOwnLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QPlainTextEdit log;
    log.setPlainText(before);
    AppendLogLine(log, QStringLiteral("L"));
    QCOMPARE(log.toPlainText(), after);
}

// A note typed a character at a time, with ticks in between, stays on one
// line: the caret stays at the end of the note while trial lines go below it.
void TLogViewTest::UserLineLeftUnfinishedDuringARun() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(2);
    form.Memo1->moveCursor(QTextCursor::End);
    const QString note = QStringLiteral("メモ書き");
    for (const QChar character : note) {
        TypeText(form.Memo1, QString(character));
        fixture.Ticks(1);
    }
    const QStringList expected = ExpectedRun(fixture.Seconds, {{6, InitialSettings}}).Lines;
    QCOMPARE(fixture.LogLines(),
             (QStringList{expected[0], expected[1], note, expected[2], expected[3], expected[4], expected[5]}));
}

using TCursorSetUp = std::vector<QKeySequence::StandardKey>;

void TLogViewTest::UserSelectionSurvivesTicks_data() {
    QTest::addColumn<TCursorSetUp>("keys");
    QTest::newRow("all selected") << TCursorSetUp{QKeySequence::SelectAll};
    QTest::newRow("the first line") << TCursorSetUp{QKeySequence::MoveToStartOfDocument, QKeySequence::SelectEndOfLine};
    QTest::newRow("back from the end") << TCursorSetUp{QKeySequence::MoveToEndOfDocument,
                                                       QKeySequence::SelectPreviousLine};
    QTest::newRow("a caret in the middle") << TCursorSetUp{QKeySequence::MoveToStartOfDocument,
                                                           QKeySequence::MoveToNextLine, QKeySequence::MoveToNextChar};
}

// Ticks leave the user's selection as it was: its ends, and so its text.
void TLogViewTest::UserSelectionSurvivesTicks() {
    QFETCH(TCursorSetUp, keys);
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(3);
    for (const QKeySequence::StandardKey key : keys) {
        QTest::keySequence(form.Memo1, key);
    }
    const QTextCursor before = form.Memo1->textCursor();
    const int anchor = before.anchor();
    const int position = before.position();
    const QString selected = before.selectedText();
    fixture.Ticks(3);
    const QTextCursor after = form.Memo1->textCursor();
    QCOMPARE(after.anchor(), anchor);
    QCOMPARE(after.position(), position);
    QCOMPARE(after.selectedText(), selected);
    QCOMPARE(fixture.LogLines().size(), 6);
}

void TLogViewTest::CopyDuringARunCopiesTheSelection() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(3);
    QTest::keySequence(form.Memo1, QKeySequence::SelectAll);
    const QString selected = form.Memo1->toPlainText();
    fixture.Ticks(2);
    QApplication::clipboard()->clear();
    QTest::keySequence(form.Memo1, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), selected);
    QVERIFY(form.Memo1->toPlainText().startsWith(selected));
    QVERIFY(form.Memo1->toPlainText() != selected);
}

// While the view shows the end of the log, each new line is scrolled into view.
void TLogViewTest::NewLineIsScrolledIntoViewAtTheEnd() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    form.show();
    fixture.Press();
    QPlainTextEdit& memo = *form.Memo1;
    for (int i = 0; i < 3; ++i) {
        fixture.Ticks(40);
        const QTextCursor newest(memo.document()->lastBlock().previous());
        QCOMPARE(newest.block().text(), fixture.LogLines().back());
        QVERIFY(memo.viewport()->rect().contains(memo.cursorRect(newest)));
        QVERIFY(memo.verticalScrollBar()->value() > 0);
    }
}

// Scrolled up to read, the view stays on the lines it shows while the run goes
// on, even as the oldest lines are dropped; back at the end, it follows again.
void TLogViewTest::ScrolledUpTheViewStaysPut() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    QPlainTextEdit& memo = *form.Memo1;
    SetLogCapacity(memo, 60);
    form.show();
    fixture.Press();
    fixture.Ticks(50);
    QScrollBar& scrollBar = *memo.verticalScrollBar();
    scrollBar.setValue(scrollBar.maximum() - 20);
    const auto topLine = [&memo] { return memo.cursorForPosition(QPoint(2, 2)).block().text(); };
    const int readAt = scrollBar.value();
    const QString read = topLine();
    const QTextBlock readBlock = memo.cursorForPosition(QPoint(2, 2)).block();
    QVERIFY(readBlock.isValid());
    const int readLine = readBlock.blockNumber();
    fixture.Ticks(5); // still room
    QCOMPARE(scrollBar.value(), readAt);
    QCOMPARE(topLine(), read);
    fixture.Ticks(10); // the oldest lines go
    QCOMPARE(memo.document()->blockCount(), 61);
    QCOMPARE(topLine(), read);
    QVERIFY(memo.cursorForPosition(QPoint(2, 2)).block().blockNumber() < readLine);

    scrollBar.setValue(scrollBar.maximum());
    fixture.Ticks(3);
    QCOMPARE(scrollBar.value(), scrollBar.maximum());
    const QTextCursor newest(memo.document()->lastBlock().previous());
    QVERIFY(memo.viewport()->rect().contains(memo.cursorRect(newest)));
}

void TLogViewTest::CapacityDropsTheOldestLines() {
    QPlainTextEdit log;
    SetLogCapacity(log, 3);
    log.setPlainText(QStringLiteral("typed"));
    for (int i = 1; i <= 6; ++i) {
        AppendLogLine(log, QString::number(i));
    }
    QCOMPARE(log.toPlainText(), QStringLiteral("4\n5\n6\n"));
}

// A megabyte without a line break, pasted during a run: it goes in whole, as
// lines of at most LongLogLine characters, and the run goes on below it. One
// such line is laid out whole whenever any of it shows, for seconds; while
// long lines are there, lines wrap anywhere.
void TLogViewTest::MegabyteLinePastedDuringARun() {
    TFormFixture fixture;
    TForm1& form = fixture.Form;
    fixture.RunWithLogFocused(2);
    QPlainTextEdit& memo = *form.Memo1;
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QString pasted(qsizetype{1} << 20, QLatin1Char('7'));
    QApplication::clipboard()->setText(pasted);
    QTest::keySequence(&memo, QKeySequence::Paste);
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
    fixture.Ticks(2);
    const QStringList expected = ExpectedRun(fixture.Seconds, {{4, InitialSettings}}).Lines;
    const QStringList lines = fixture.LogLines();
    QCOMPARE(lines.size(), 4 + (pasted.size() + LongLogLine - 1) / LongLogLine);
    QVERIFY(lines.mid(2, lines.size() - 4).join(QString()) == pasted);
    QVERIFY(std::all_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.size() <= LongLogLine; }));
    QVERIFY((QStringList{lines[0], lines[1], lines[lines.size() - 2], lines.back()}) ==
            (QStringList{expected[0], expected[1], expected[2], expected[3]}));

    // Gone again, words wrap whole.
    QTest::keySequence(&memo, QKeySequence::SelectAll);
    QTest::keyClick(&memo, Qt::Key_Delete);
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

} // namespace corvanel::testing

CORVANEL_TEST_MAIN(corvanel::testing::TLogViewTest)
#include "log_view_test.moc"
